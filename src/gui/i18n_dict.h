// The translation table: English text (the key, exactly as callers pass it) to
// its Chinese. Two entries carry a web address from the preferences and are
// built when the table is first used.
#pragma once

#include <QHash>
#include <QString>

namespace nolt
{

// The table, built once on first use (the copy shares the built data).
QHash<QString, QString> i18n_dict();

// Drops the built table so the next use builds it again with the addresses then
// stored (tests, or after the addresses changed).
void reset_i18n_dict();

// The two address-bearing texts in English, exactly as the window builds them;
// these are their keys in the table.
QString unsupported_protocol_message(const QString &download_url);
QString no_device_message(const QString &shop_url);

} // namespace nolt
