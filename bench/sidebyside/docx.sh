# shellcheck shell=bash
# Writes small .docx templates from the XML of their body: the three parts a word
# processor needs, zipped. Sourced by the side-by-side scripts.

# write_docx OUT BODY: OUT becomes a document whose body holds the XML BODY.
write_docx() {
  local out body=$2 parts
  out=$(realpath -m "$1")
  parts=$(mktemp -d)
  mkdir -p "$parts/_rels" "$parts/word"
  cat >"$parts/[Content_Types].xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>
XML
  cat >"$parts/_rels/.rels" <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>
XML
  printf '%s%s%s\n' \
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' \
    "$body" \
    '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr></w:body></w:document>' \
    >"$parts/word/document.xml"
  rm -f "$out"
  (cd "$parts" && zip -q -X -D -nw -r "$out" '[Content_Types].xml' _rels word)
  rm -rf "$parts"
}

# xml_text TEXT: TEXT with the characters XML reserves escaped.
xml_text() {
  local text=${1//&/'&amp;'}
  text=${text//</'&lt;'}
  printf '%s' "${text//>/'&gt;'}"
}

# paragraph TEXT: a paragraph of one run.
paragraph() {
  printf '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' "$(xml_text "$1")"
}

# table_row TEXT...: a table row with one cell per argument.
table_row() {
  local text
  printf '<w:tr>'
  for text in "$@"; do
    printf '<w:tc><w:tcPr><w:tcW w:w="1900" w:type="dxa"/></w:tcPr>%s</w:tc>' "$(paragraph "$text")"
  done
  printf '</w:tr>'
}

# table COLUMNS ROW...: a table of COLUMNS columns; each ROW is the XML of a table_row.
table() {
  local columns=$1 i
  shift
  printf '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>'
  for ((i = 0; i < columns; i++)); do
    printf '<w:gridCol w:w="1900"/>'
  done
  printf '</w:tblGrid>'
  printf '%s' "$@"
  printf '</w:tbl>'
}
