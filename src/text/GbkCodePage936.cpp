#include <windows.h>

#include "text/Gbk.h"

namespace fahuo {
namespace {

// Always code page 936, whatever the machine's ANSI code page is.
constexpr UINT kGbk = 936;

bool IsLead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

bool IsTrail(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Converts bytes that form whole sequences; false when Windows calls any of them invalid.
bool DecodeWhole(const char* bytes, int size, QString* out) {
    if (size == 0)
        return true;
    const int length = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (length <= 0)
        return false;
    const qsizetype at = out->size();
    out->resize(at + length);
    MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes, size,
                        reinterpret_cast<wchar_t*>(out->data() + at), length);
    return true;
}

// One code point (one or two UTF-16 units); false when GBK has no form for it.
bool EncodeOne(const wchar_t* units, int count, QByteArray* out) {
    char buffer[8];
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, units, count, buffer,
                                         sizeof buffer, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    out->append(buffer, size);
    return true;
}

// The whole text in one call; false when any character has no GBK form.
bool EncodeWhole(const QString& text, QByteArray* out) {
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    const int count = int(text.size());
    BOOL usedDefault = FALSE;
    const int size =
        WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, units, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    out->resize(size);
    WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, units, count, out->data(), size, nullptr,
                        &usedDefault);
    return !usedDefault;
}

int CodePointLength(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

}  // namespace

// Decodes as Qt's ICU GBK converter does on the other platforms: a lead byte followed by a
// byte that cannot trail it becomes U+FFFD and the second byte is read again on its own; a lone
// lead byte at the very end is dropped.
QString DecodeGbk(const QByteArray& bytes) {
    QString text;
    if (!bytes.isEmpty() && !IsLead(static_cast<unsigned char>(bytes.back())) &&
        DecodeWhole(bytes.constData(), int(bytes.size()), &text))
        return text;
    text.clear();
    text.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        if (b[i] < 0x80) {
            text.append(QChar(b[i]));
            ++i;
        } else if (b[i] == 0xFF) {
            // Windows' table and ICU give 0xFF the private-use U+F8F5; Wine's has no entry.
            text.append(QChar(0xF8F5));
            ++i;
        } else if (!IsLead(b[i])) {
            if (!DecodeWhole(bytes.constData() + i, 1, &text))
                text.append(QChar::ReplacementCharacter);
            ++i;
        } else if (i + 1 == size) {
            break;
        } else if (!IsTrail(b[i + 1])) {
            text.append(QChar::ReplacementCharacter);
            ++i;
        } else {
            if (!DecodeWhole(bytes.constData() + i, 2, &text))
                text.append(QChar::ReplacementCharacter);
            i += 2;
        }
    }
    return text;
}

// What GBK cannot hold becomes one "?" per character, as on the other platforms.
QByteArray EncodeGbk(const QString& text) {
    QByteArray bytes;
    if (text.isEmpty() || EncodeWhole(text, &bytes))
        return bytes;
    bytes.clear();
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size();) {
        const int count = CodePointLength(text, i);
        if (!EncodeOne(units + i, count, &bytes))
            bytes.append('?');
        i += count;
    }
    return bytes;
}

bool FitsGbk(const QString& text) {
    QByteArray bytes;
    if (text.isEmpty())
        return true;
    // The round trip catches a character Windows maps to another one without saying so.
    return EncodeWhole(text, &bytes) && DecodeGbk(bytes) == text;
}

}  // namespace fahuo
