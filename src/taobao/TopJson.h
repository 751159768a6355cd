#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

namespace fahuo {

// Parses a gateway answer. Every integer of 16 digits or more outside a string becomes a string
// of its digits first: order numbers, order ids and message ids have 18–19 digits, more than a
// double holds.
QJsonDocument ParseTopJson(const QByteArray& json, QJsonParseError* error = nullptr);

// A value as text: a string as it is, an integer in plain digits, another number by the
// program's number-to-text rule, true or false; empty for anything else.
QString TopJsonText(const QJsonValue& value);

}  // namespace fahuo
