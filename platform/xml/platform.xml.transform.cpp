/*
 * Compiles an XSL stylesheet and applies it to a document, returning the written result as text.
 * Every libxslt object is held in a unique_ptr with a matching deleter, so each early throw frees
 * what was made so far. The steps run in a fixed order: silence error output, build the security
 * preferences, copy and compile the stylesheet, make a transform context that carries the
 * preferences, run the transform, then write the result to a string.
 */
#include "platform.xml.transform.h"

#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

namespace platform::xml {

namespace {

struct StylesheetDeleter {
  void operator()(xsltStylesheet* p) const { xsltFreeStylesheet(p); }
};
struct DocDeleter {
  void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct PrefsDeleter {
  void operator()(xsltSecurityPrefs* p) const { xsltFreeSecurityPrefs(p); }
};
struct ContextDeleter {
  void operator()(xsltTransformContext* p) const { xsltFreeTransformContext(p); }
};

// The processor's own messages would go to stderr; the caller gets one exception instead.
void SilentError(void*, const char*, ...) {}

// Starts from the library's default preferences and forbids only file writing, folder creation,
// and network reading and writing, so reading local files stays allowed.
std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> LockedDownPrefs() {
  std::unique_ptr<xsltSecurityPrefs, PrefsDeleter> prefs(xsltNewSecurityPrefs());
  if (!prefs) throw EXMLError("XSLT security settings cannot be made");
  for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                    XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
    xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
  return prefs;
}

}  // namespace

std::string TransformToText(const Document& ADocument, const Document& AStylesheet) {
  if (!ADocument.Handle() || !AStylesheet.Handle()) throw EXMLError("XSLT input is not assigned");
  // The generic error handler is process-wide in libxslt, so this replaces it for every transform,
  // not just this one.
  xsltSetGenericErrorFunc(nullptr, SilentError);
  auto prefs = LockedDownPrefs();
  // The stylesheet takes over the tree it is compiled from, so it gets a copy.
  xmlDoc* styleCopy = xmlCopyDoc(AStylesheet.Handle(), 1);
  if (!styleCopy) throw EXMLError("XSL stylesheet cannot be copied");
  std::unique_ptr<xsltStylesheet, StylesheetDeleter> style(xsltParseStylesheetDoc(styleCopy));
  // The stylesheet does not own the copy when compiling fails, so the copy is freed here before
  // throwing.
  if (!style) {
    xmlFreeDoc(styleCopy);
    throw EXMLError("XSL stylesheet is not valid");
  }
  std::unique_ptr<xsltTransformContext, ContextDeleter> context(
      xsltNewTransformContext(style.get(), ADocument.Handle()));
  // The preferences only take effect because they are attached to this context, which
  // xsltApplyStylesheetUser then uses in place of a context of its own.
  if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
    throw EXMLError("XSLT transform cannot be prepared");
  std::unique_ptr<xmlDoc, DocDeleter> result(
      xsltApplyStylesheetUser(style.get(), ADocument.Handle(), nullptr, nullptr, nullptr, context.get()));
  // A result document alone is not enough, because the context's state also records errors raised
  // during the transform.
  if (!result || context->state != XSLT_STATE_OK) throw EXMLError("XSLT transform failed");
  xmlChar* text = nullptr;
  int length = 0;
  if (xsltSaveResultToString(&text, &length, result.get(), style.get()) != 0)
    throw EXMLError("XSLT result cannot be written");
  // The length bounds the copy, and a null text gives an empty string.
  std::string output(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<size_t>(length) : 0);
  xmlFree(text);
  return output;
}

}  // namespace platform::xml
