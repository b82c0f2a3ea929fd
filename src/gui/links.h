// The seller's web addresses and the product's download page. They are
// preferences (group "links", keys "shop", "home", "showcase", "download",
// "product") so a reseller can change them without rebuilding;
// the defaults live in links.cpp only.
#pragma once

#include <QString>

namespace nolt::links
{

// Each returns the stored address when it is a usable http or https address,
// else the built-in default (a mistyped preference must not break a link).
QString shop_url();
QString home_url();
QString showcase_url();
QString download_url();
// The product's own web page, linked from the about box.
QString product_url();

// Whether text can be used as a link target: an absolute http(s) address with a
// host and nothing that would break out of an HTML attribute.
bool is_web_address(const QString &text);

} // namespace nolt::links
