// bench_reader: how long the order-list reader takes over pages a buyer's texts or a broken page
// could make (tests/taobao/HostilePages.h), at growing sizes; a reader linear in the page's size
// takes about twice as long for twice the page.
// Usage: bench_reader [--sizes 100,200,400] (kilo-characters) [--only WORDS] (pages whose name
// holds them)
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <ctime>

#include "taobao/HostilePages.h"
#include "taobao/OrderListReader.h"

using namespace fahuo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--sizes"));
    QList<qsizetype> sizes;
    for (const QString& kb :
         (at > 0 && at + 1 < args.size() ? args[at + 1] : QStringLiteral("100,200,400"))
             .split(QLatin1Char(','))) {
        if (kb.toLongLong() > 0)
            sizes.append(kb.toLongLong() * 1000);
    }
    if (sizes.isEmpty()) {
        std::fprintf(stderr, "usage: bench_reader [--sizes 100,200,400]\n");
        return 2;
    }
    std::printf(
        "order list reader, processor ms per page (best of 3; on a quiet machine the same as "
        "the wall time); the last column: the largest page's time over the smallest's, against "
        "a size ratio of %.0f\n",
        double(sizes.last()) / double(sizes.first()));
    std::printf("%-45s", "page");
    for (qsizetype size : sizes)
        std::printf(" %8lld K", static_cast<long long>(size / 1000));
    std::printf("   ratio\n");
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    for (const test::HostilePage& shape : test::HostilePages()) {
        if (only > 0 && only + 1 < args.size() &&
            !QString::fromLatin1(shape.name).contains(args[only + 1]))
            continue;
        std::printf("%-45s", shape.name);
        QList<double> best;
        for (qsizetype size : sizes) {
            const QString page = shape.make(size);
            double ms = 1e300;
            for (int run = 0; run < 3; ++run) {
                const std::clock_t start = std::clock();
                const OrderListRead read = ReadOrderPage(page);
                ms = qMin(ms, 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC);
                Q_UNUSED(read);
            }
            best.append(ms);
            std::printf(" %10.1f", ms);
            std::fflush(stdout);
        }
        std::printf("   %5.1f\n", best.last() / qMax(best.first(), 1e-3));
    }
    return 0;
}
