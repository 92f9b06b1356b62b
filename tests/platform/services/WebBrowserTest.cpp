// The system browser is handed web addresses only; anything else a page or a player could
// paste (a local file, a script, another program's scheme) is refused with a log line.
#include "platform/core/Log.h"
#include "platform/services/WebBrowser.h"

#include <gtest/gtest.h>

namespace lj::test {
namespace {

TEST(WebBrowserTest, OnlyWebAddressesAreHandedToTheBrowser) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://yandex.com/images/search?text=download+kumpulan+Livery&itype=png", true},
        {"HTTP://example.com/livery.png", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ssh://example.com", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(WebBrowser::Open(c.url), c.opened) << c.url;
        EXPECT_EQ(log.contains("not a web address"), !c.opened) << c.url;
    }
}

}  // namespace
}  // namespace lj::test
