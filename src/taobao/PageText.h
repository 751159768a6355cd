#pragma once

#include <QByteArray>
#include <QString>

namespace fahuo {

// Characters the page writes as HTML entities (&amp; &quot; &lt; &gt; &apos; &nbsp; &#NNN;
// &#xHH;) read as themselves, in a single pass: "&amp;amp;" reads "&amp;". Anything else that
// starts with "&" stays as it is.
QString DecodeHtmlEntities(const QString& text);

// The text without control characters (U+0000 to U+001F and U+007F): no value read from a page
// may carry a line break into a header, a statement or a file line.
QString WithoutControlCharacters(const QString& text);

// A value as a field of a page holds it: entities decoded, control characters dropped.
QString PageFieldText(const QString& raw);

// When a tag, a comment or a declaration starts at `at` (a "<" followed by a letter, "/", "!"
// or "?"), the position just after its closing ">" (quoted attribute values may hold one), or
// the end of the text when it is never closed; -1 otherwise.
qsizetype MarkupEnd(const QString& html, qsizetype at);

// What a page shows a person: the body's text without tags, scripts, styles and comments,
// entities decoded, white space collapsed to single spaces; cut to maxLength characters
// (ending in "…") when longer.
QString VisibleText(const QString& html, qsizetype maxLength = 200);

// A response body as text, by the charset its Content-Type header names (UTF-8 or GBK); Taobao's
// pages are GBK, so that is what a body without one is taken as.
QString DecodePageBody(const QByteArray& body, const QString& rawHeaders);

}  // namespace fahuo
