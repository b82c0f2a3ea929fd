// The seller's web addresses and the product's download page. They are
// preferences (QSettings "Nolt"/"Nolt", group "links") so a reseller can change
// them without rebuilding; the defaults live here only.
#pragma once

#include <QString>

namespace nolt::links {

QString shop_url();
QString home_url();
QString showcase_url();
QString download_url();

} // namespace nolt::links
