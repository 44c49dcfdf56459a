#pragma once

#include <memory>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/automation/Instance.h>

namespace merivo::wordproc {

// The automation objects of the word processor, by the object they answer for.
DispatchPtr NewApplicationObject(std::shared_ptr<TWordInstance> instance);
DispatchPtr NewDocumentsObject(std::shared_ptr<TWordInstance> instance);
DispatchPtr NewDocumentObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document);
DispatchPtr NewOptionsObject(std::shared_ptr<TWordInstance> instance);
DispatchPtr NewWindowObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document);
// The selection of a document (one object per document while a client holds it).
DispatchPtr SelectionObjectOf(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document);
DispatchPtr NewFindObject(std::shared_ptr<TWordInstance> instance,
                          std::shared_ptr<TOpenDocument> document);
DispatchPtr NewFontObject(std::shared_ptr<TWordInstance> instance,
                          std::shared_ptr<TOpenDocument> document);
// The shapes of the main story (Document.Shapes), or a list of shapes.
DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document);
DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document, std::vector<TShape*> shapes);
// The top-level tables of the main story (Document.Tables) or of a story, as they are when
// called; or a list of tables.
DispatchPtr NewTablesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document,
                            TNodePtr<TStory> story = nullptr);
DispatchPtr NewTablesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document,
                            std::vector<TNodePtr<TTable>> tables);
// The tables of a story that the span between two anchors touches: for a span inside one
// table, the innermost table that holds it; otherwise the top-level tables it touches.
std::vector<TNodePtr<TTable>> TablesTouched(const TAnchor& start, const TAnchor& end);
DispatchPtr NewTableObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TTable> table);
// The story ranges of a document, its sections and properties.
DispatchPtr NewStoryRangesObject(std::shared_ptr<TWordInstance> instance,
                                 std::shared_ptr<TOpenDocument> document);
DispatchPtr NewSectionsObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document);
// The sections that end at the marks given (a null mark: the last section).
DispatchPtr NewSectionsObject(std::shared_ptr<TWordInstance> instance,
                              std::shared_ptr<TOpenDocument> document,
                              std::vector<TNodePtr<TParagraph>> marks);
// Footnotes, Endnotes or Comments of a document (kind Footnotes, Endnotes, Comments).
DispatchPtr NewNotesObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TStoryKind kind);
// BuiltInDocumentProperties (builtIn) or CustomDocumentProperties.
DispatchPtr NewPropertiesObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, bool builtIn);
// Cells of a document: those of a row or of the selection, in order.
DispatchPtr NewCellsObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document,
                           std::vector<TNodePtr<TCell>> cells);

}  // namespace merivo::wordproc
