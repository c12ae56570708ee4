/*
 * Maps a version text to its position in NOIVersionTexts, else nv1.
 */
#include "noi.core.types.h"

#include "noi.core.wiretext.h"

TNOIVersion StrToNOIVersion(std::string_view AText) {
  int index = NOIWireTextIndex(NOIVersionTexts, AText);
  return index < 0 ? nv1 : static_cast<TNOIVersion>(index);
}
