"""The Python module merivo: reports of the example invoice, the errors of the command,
and reports made by several threads at once. MERIVO_SOURCE_DIR names the source tree,
MERIVO_MODULE_DIR the folder the module on the path must come from."""

import json
import os
import re
import sqlite3
import tempfile
import threading
import unittest
import zipfile

import merivo

SOURCE = os.environ["MERIVO_SOURCE_DIR"]
TEMPLATE = os.path.join(SOURCE, "examples", "invoice", "invoice.docx")
ITEMS = ("SELECT description, qty, price, qty * price AS amount FROM items"
         " WHERE invoice_id = 1001 ORDER BY position")


def values_file():
    """The custom values of the example invoice."""
    with open(os.path.join(SOURCE, "examples", "invoice", "invoice.values"), encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f
                    if line.strip() and not line.startswith("#"))


def body_text(docx):
    """The text of the main document part of a .docx file."""
    with zipfile.ZipFile(docx) as archive:
        xml = archive.read("word/document.xml").decode("utf-8")
    return "".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", xml))


class Render(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.database = self.file("shop.db")
        with open(os.path.join(SOURCE, "examples", "shop.sql"), encoding="utf-8") as script:
            connection = sqlite3.connect(self.database)
            connection.executescript(script.read())
            connection.close()

    def tearDown(self):
        self.folder.cleanup()

    def file(self, name):
        return os.path.join(self.folder.name, name)

    def invoice(self, output, **changes):
        values = values_file()
        values.update(changes)
        return merivo.render(TEMPLATE, output, values=values, db=self.database,
                             datasets={"CUSTOMER": "SELECT * FROM customers WHERE id = 1",
                                       "ITEMS": ITEMS})

    def test_is_the_module_asked_for(self):
        self.assertEqual(os.path.dirname(os.path.realpath(merivo.__file__)),
                         os.path.realpath(os.environ["MERIVO_MODULE_DIR"]))

    def test_makes_the_invoice(self):
        result = self.invoice(self.file("invoice.docx"))
        self.assertEqual(result.unfilled, [])
        self.assertEqual(result.problems, [])
        text = body_text(self.file("invoice.docx"))
        for expected in ("Merivo Supplies Ltd", "Nordlys Bakery AS", "1001"):
            self.assertIn(expected, text)
        self.assertNotIn("<#", text)

    def test_tells_the_tags_left_unfilled(self):
        output = self.file("blanked.docx")
        result = merivo.render(TEMPLATE, output, values={"InvoiceNo": 1001}, db=self.database,
                               datasets={"CUSTOMER": "SELECT * FROM customers WHERE id = 1"},
                               options={"unfilled": "blank", "image-dir": [self.folder.name],
                                        "no-auto-tables": False})
        self.assertIn("<#Company>", result.unfilled)
        self.assertIn("<#Signature>", result.unfilled)
        self.assertTrue(all(isinstance(tag, str) for tag in result.unfilled))
        self.assertNotIn("<#Company>", body_text(output))

    def test_fails_with_the_commands_messages(self):
        missing = self.file("missing.docx")
        cases = [
            (dict(template=missing), "Template " + missing + " not found!"),
            (dict(db=self.database, datasets={"ITEMS": "SELECT nothing FROM nowhere"}),
             "dataset ITEMS: "),
            (dict(options={"nope": "1"}), 'unknown render option "nope"'),
            (dict(output=self.file("report.txt")), "a report is saved as .docx, .doc, .pdf or .odt"),
        ]
        for arguments, message in cases:
            call = dict(template=TEMPLATE, output=self.file("out.docx"))
            call.update(arguments)
            template = call.pop("template")
            output = call.pop("output")
            with self.subTest(message=message):
                with self.assertRaises(merivo.Error) as raised:
                    merivo.render(template, output, **call)
                self.assertIn(message, str(raised.exception))
                self.assertIsInstance(raised.exception, Exception)
        self.assertFalse(os.path.exists(self.file("out.docx")))

    def test_reads_json_data(self):
        values = values_file()
        data = {"Company": "Data Supplies Ltd",
                "CUSTOMER": {"ID": 1, "NAME": "Ann Data", "STREET": "Storgata 1", "CITY": "Oslo",
                             "COUNTRY": "Norway"}}
        del values["Company"]
        for given in (data, json.dumps(data)):
            output = self.file("data.docx")
            result = merivo.render(TEMPLATE, output, data=given, values=values, db=self.database,
                                   datasets={"ITEMS": ITEMS})
            self.assertEqual(result.unfilled, [])
            text = body_text(output)
            self.assertIn("Data Supplies Ltd", text)
            self.assertIn("Ann Data", text)
        with self.assertRaises(merivo.Error) as raised:
            merivo.render(TEMPLATE, self.file("bad.docx"), data="{")
        self.assertTrue(str(raised.exception).startswith("JSON data: line 1"), raised.exception)

    def test_threads_render_at_once(self):
        count = 4
        start = threading.Barrier(count)
        results = [None] * count

        def render(i):
            start.wait()
            try:
                results[i] = self.invoice(self.file("invoice%d.docx" % i), Signature="Clerk %d" % i)
            except merivo.Error as error:
                results[i] = error

        threads = [threading.Thread(target=render, args=(i,)) for i in range(count)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for i in range(count):
            self.assertIsInstance(results[i], merivo.Result, results[i])
            self.assertEqual(results[i].unfilled, [])
            self.assertIn("Clerk %d" % i, body_text(self.file("invoice%d.docx" % i)))


if __name__ == "__main__":
    unittest.main()
