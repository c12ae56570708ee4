#pragma once

#include <string>

#include "platform.xml.h"

namespace platform::xml {

// Transforms a document with an XSL stylesheet (libxslt) into the stylesheet's output text. The
// stylesheet may read local files but reaches no network and writes, creates or changes nothing.
// Raises EXMLError when the stylesheet does not compile or the transform fails.
std::string TransformToText(const Document& ADocument, const Document& AStylesheet);

}  // namespace platform::xml
