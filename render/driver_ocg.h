// The optional content view list of a document: every group of the
// catalog's /OCProperties with whether it is shown in the default view.
#pragma once

#include "render/renderer.h"

namespace quarvel::pdf {
class TPDFDocument;
}

namespace quarvel::render {

// One entry per reference of /OCProperties /OCGs, in array order. A group
// is shown unless the default configuration /D turns it off: with
// /BaseState /OFF only the groups of /ON are shown, otherwise all but the
// groups of /OFF. A group is shown in any case when an /AS entry for the
// event /View lists a group of the same /Name. Without /OCProperties or
// /D every group is shown.
TKexOCGStateList BuildOCGViewList(pdf::TPDFDocument& document);

}  // namespace quarvel::render
