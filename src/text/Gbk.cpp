#include "text/Gbk.h"

namespace fahuo {

// DecodeGbk, EncodeGbk and FitsGbk come from the codec file this platform builds: Qt's ICU
// converter (GbkIcu.cpp) or Windows' code page 936 (GbkCodePage936.cpp).

QByteArray EncodeTextFile(const QString& text) {
    return FitsGbk(text) ? EncodeGbk(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace fahuo
