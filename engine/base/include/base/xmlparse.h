// The one way into the TinyXML parser for the whole tree. TinyXML reads its
// text up to a NUL, but on a UTF-8 lead byte it steps over the bytes the
// sequence should have, up to three past a NUL that cuts the sequence short.
// So the parser never sees a caller's buffer: these functions hand it a copy,
// cut at the first NUL and followed by spare NULs. Any thread.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// Parses at most `size` bytes of `text` (a NUL inside ends the text earlier)
// into `doc`, cleared first, as UTF-8. True when the parser reported no
// error. `used`, when given, receives how many bytes of `text` the parser
// read (the whole text when it ran to the end).
bool XmlParseDocument(TiXmlDocument& doc, const char* text, size_t size, size_t* used = nullptr);

// Parses one element from the start of `text` (at most `size` bytes, a NUL
// ends it earlier) into `element`, a fresh element. False when the text holds
// no element start or the element is malformed; otherwise `used` receives
// how many bytes of `text` the element took.
bool XmlParseElement(TiXmlElement& element, const char* text, size_t size, size_t* used = nullptr);

// Reads the file at `path` (at most `maxBytes`) and parses it like the
// parser's own file loading: CR LF and lone CR become LF first. False when
// the file cannot be read, is larger, or does not parse.
bool XmlLoadDocument(TiXmlDocument& doc, const std::string& path, size_t maxBytes);
