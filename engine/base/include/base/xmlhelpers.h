// Helpers through which every XML producer and consumer of the core touches
// TinyXML trees. All text in a tree is UTF-8.
//
// Text family: a value is the text of a named child element
//   <Name>value</Name>
// Message family: a value sits in the attribute "val" of a named, empty child
//   <Name val="value" />
// and a message element "cmd" carries "id", "ver" and "seq" attributes.
//
// "The named child" is always the first child element of that name. Appends go
// after the existing children. Failures are told only by the result (0 or
// null); the text-family writers have no result and leave the tree unchanged.
#pragma once

#include "platform/wintypes.h"

class TiXmlElement;

// ---- Text family, writing -------------------------------------------------
// ANSI and UTF-16 values are converted through 1024-byte buffers: a value
// whose UTF-8 form is longer than 1022 bytes is not written.
void XmlAddText(TiXmlElement* parent, const char* name, const char* value);
void XmlAddTextA(TiXmlElement* parent, const char* name, const char* value);
void XmlAddTextW(TiXmlElement* parent, const char* name, const char16_t* value);
void XmlAddTextInt(TiXmlElement* parent, const char* name, int value);
void XmlAddTextFloat(TiXmlElement* parent, const char* name, double value);      // "%.3f"
void XmlAddTextGuid(TiXmlElement* parent, const char* name, const GUID* value);  // upper-case, braced

// Replaces the text of the named child (appending the child when missing).
void XmlSetText(TiXmlElement* parent, const char* name, const char* value);
void XmlSetTextA(TiXmlElement* parent, const char* name, const char* value);
void XmlSetTextW(TiXmlElement* parent, const char* name, const char16_t* value);
void XmlSetTextInt(TiXmlElement* parent, const char* name, int value);
void XmlSetTextFloat(TiXmlElement* parent, const char* name, double value);
void XmlSetTextGuid(TiXmlElement* parent, const char* name, const GUID* value);

// ---- Text family, reading -------------------------------------------------
// The text is the value of the named child's first child node: null when the
// child or that node is missing, "" when it is empty. Results point into the
// tree and live as long as it.
const char* XmlGetText(const TiXmlElement* parent, const char* name);
// `sibling` is the element to start from: the text of its next sibling
// element of that name.
const char* XmlGetNextText(const TiXmlElement* sibling, const char* name);
const char* XmlGetTextInt(const TiXmlElement* parent, const char* name, int* out);
const char* XmlGetTextFloat(const TiXmlElement* parent, const char* name, double* out);
const char* XmlGetTextGuid(const TiXmlElement* parent, const char* name, GUID* out);
// `buffer` receives the ANSI / UTF-16 form; the UTF-8 text is returned.
const char* XmlGetTextA(const TiXmlElement* parent, const char* name, char* buffer, int size);
const char* XmlGetTextW(const TiXmlElement* parent, const char* name, char16_t* buffer, int size);
// Copies the UTF-8 text; null when it is missing or does not fit with its NUL.
const char* XmlCopyText(const TiXmlElement* parent, const char* name, char* buffer, unsigned size);

// ---- Message family, writing child values (1 on success, 0 otherwise) -----
// Add* append a new child; Set* set "val" on the existing named child and
// return 0 when it is missing.
int XmlAddValue(TiXmlElement* parent, const char* name, const char* text);
int XmlAddValueInt(TiXmlElement* parent, const char* name, int value);
int XmlAddValueW(TiXmlElement* parent, const char* name, const char16_t* text);
int XmlAddValueGuid(TiXmlElement* parent, const char* name, const GUID* value);

int XmlSetValue(TiXmlElement* parent, const char* name, const char* text);
int XmlSetValueInt(TiXmlElement* parent, const char* name, int value);
int XmlSetValueW(TiXmlElement* parent, const char* name, const char16_t* text);
int XmlSetValueGuid(TiXmlElement* parent, const char* name, const GUID* value);

// ---- Message family, reading child values ---------------------------------
// With a null buffer the attribute text is returned; with a buffer the text is
// copied when it fits with its NUL (else null).
const char* XmlGetValue(const TiXmlElement* parent, const char* name, char* buffer, unsigned size);
const char* XmlGetValueInt(const TiXmlElement* parent, const char* name, int* out);
const char* XmlGetValueW(const TiXmlElement* parent, const char* name, char16_t* buffer, int size);
const char* XmlGetValueGuid(const TiXmlElement* parent, const char* name, GUID* out);

// ---- Message element attributes ("id", "ver", "seq") ----------------------
int XmlSetCmdId(TiXmlElement* cmd, unsigned short id);
// Stores the low 16 bits of "id"; returns its text, or null (out untouched).
const char* XmlGetCmdId(const TiXmlElement* cmd, unsigned short* out);
int XmlSetCmdVer(TiXmlElement* cmd, const char* version);
const char* XmlGetCmdVer(const TiXmlElement* cmd);
int XmlSetCmdSeq(TiXmlElement* cmd, int seq);
const char* XmlGetCmdSeq(const TiXmlElement* cmd, int* out);

// Parses one message into `cmd` (a fresh element). Reads at most `length`
// bytes of `text` (a NUL inside ends it earlier). Returns null when the text
// is empty or malformed or the element is not named "cmd"; otherwise the
// position in `text` just after the element.
const char* XmlParseCmd(TiXmlElement* cmd, const char* text, int length);
