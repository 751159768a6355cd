#pragma once

#include <QtTest>

namespace fahuo::test {

// Under ./test and CI (FAHUO_REQUIRE_PEERS set) every peer a test talks to must be there: a
// missing SMTP server, MariaDB, Wine or network address fails the test instead of skipping it,
// so a test that did not run never counts as passed.
inline bool PeersRequired() {
    return !qEnvironmentVariableIsEmpty("FAHUO_REQUIRE_PEERS");
}

}  // namespace fahuo::test

// In a test function: fails or skips it, with the reason, when the peer is missing.
#define FAHUO_PEER_MISSING(why)                                              \
    do {                                                                     \
        const QString fahuoWhy_ = QString(why);                              \
        if (fahuo::test::PeersRequired())                                    \
            QFAIL(qPrintable(QStringLiteral("peer missing: ") + fahuoWhy_)); \
        QSKIP(qPrintable(fahuoWhy_));                                        \
    } while (false)
