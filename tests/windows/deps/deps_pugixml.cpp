// pugixml as the slide plug-in uses it: a slide part parsed from memory,
// namespaced elements found by name, attributes and text read, and a
// malformed document reported as an error.
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

namespace {

// The title mixes a two-byte UTF-8 character with an escaped ampersand, so the later comparison
// covers both encoding and entity decoding.
const char kPresentation[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<p:presentation xmlns:p=\"urn:p\" xmlns:r=\"urn:r\">"
    "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>"
    "<p:sldSz cx=\"9144000\" cy=\"6858000\"/><p:title>Caf\xc3\xa9 &amp; slides</p:title>"
    "</p:presentation>";

}  // namespace

int main() {
  pugi::xml_document document;
  // The size leaves out the literal's terminating NUL, so only markup is parsed.
  pugi::xml_parse_result parsed = document.load_buffer(kPresentation, sizeof kPresentation - 1);
  if (!parsed) {
    std::printf("parse failed: %s\n", parsed.description());
    return 1;
  }
  // pugixml does not resolve namespaces: the prefix is matched as plain text, so another prefix
  // bound to urn:p would not be found.
  pugi::xml_node root = document.child("p:presentation");
  int slides = 0;
  // A missing list yields a null node and an empty range, leaving slides at 0 for the check below.
  for (pugi::xml_node id : root.child("p:sldIdLst").children("p:sldId"))
    if (id.attribute("r:id")) ++slides;
  long long width = root.child("p:sldSz").attribute("cx").as_llong();
  const char* title = root.child_value("p:title");
  // last() counts among siblings, here picking the second sldId, 257.
  pugi::xpath_node last = document.select_node("//p:sldId[last()]/@id");
  if (slides != 2 || width != 9144000 || std::strcmp(title, "Caf\xc3\xa9 & slides") != 0 ||
      std::strcmp(last.attribute().value(), "257") != 0) {
    std::printf("unexpected: %d slides, width %lld, title %s\n", slides, width, title);
    return 1;
  }

  pugi::xml_document broken;
  // The end tag p:sld arrives while p:cSld is still open, so a successful load fails the test.
  const char kBroken[] = "<p:sld><p:cSld></p:sld>";
  if (broken.load_buffer(kBroken, sizeof kBroken - 1)) return 1;

  std::printf("pugixml %d: %d slides, %lld EMU wide, title \"%s\"\n", PUGIXML_VERSION, slides, width, title);
  return 0;
}
