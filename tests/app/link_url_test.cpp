#include "app/link_url.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(LinkURLTest, TakesATextThatIsAURLAsItStands) {
    const char* const urls[] = {
        "http://example.com/download",
        "https://example.com/Corvane-2.0.tar.gz?a=1&b=2#notes",
        "HTTPS://EXAMPLE.COM",
        "http://[::1]:8080/",
        "http://user:pass@example.com:8080/;p='a'*(b),c+d~!$",
        "https://example.com/a%20b%C3%a4%Ff",
        "https://example.com/?#",
        "mailto:someone@example.com",
        "x-app+1.0:open",
        "file:///tmp/a",
        "http:",
        "a:b",
    };
    for (const char* url : urls)
        EXPECT_TRUE(isAbsoluteURL(url)) << url;
}

TEST(LinkURLTest, RefusesWhatIsNone) {
    const std::string texts[] = {
        "",
        "foo",
        "example.com/download",
        "//example.com/download",
        "/usr/bin/true",
        "?a:b",
        ":",
        "://example.com",
        "1http://example.com",
        "-a:b",
        "+a:b",
        "ht_tp://example.com",
        "#http://example.com",
        "http//example.com:80",
        "http://example.com/a b",
        " http://example.com",
        "http://example.com ",
        "http://example.com\n",
        "http://example.com/\ttab",
        "http://example.com/\r\nHost: other",
        std::string("http://example.com/\0", 20),
        "http://example.com/\x7F",
        "http://example.com/ä",
        "http://exämple.com",
        "http://example.com/\"quoted\"",
        "http://example.com/<a>",
        "http://example.com/\\",
        "http://example.com/^",
        "http://example.com/`id`",
        "http://example.com/{a|b}",
        "http://example.com/%",
        "http://example.com/%4",
        "http://example.com/%zz",
        "http://example.com/%4g",
        "http://example.com/%%41",
        "http://example.com/#a#b",
        "http://example.com/\xFF",
    };
    for (const std::string& text : texts)
        EXPECT_FALSE(isAbsoluteURL(text)) << testing::PrintToString(text);
}

}  // namespace
}  // namespace corvane
