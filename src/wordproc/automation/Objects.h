#pragma once

#include <memory>
#include <vector>

#include "merivo/host/OleVariant.h"
#include "wordproc/automation/Instance.h"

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
DispatchPtr NewShapesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document);
DispatchPtr NewTablesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document);
DispatchPtr NewTableObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, std::shared_ptr<TTable> table);
// Cells of a document: those of a row or of the selection, in order.
DispatchPtr NewCellsObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document,
                           std::vector<std::shared_ptr<TCell>> cells);

}  // namespace merivo::wordproc
