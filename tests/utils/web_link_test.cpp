#include "utils/web_link.h"

#include <gtest/gtest.h>

TEST(WebLink, OnlyHttpAndHttpsAddressesWithAHostOpen)
{
    struct Case {
        const char *address;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/page", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/x", true},
        {"  https://example.org/padded  ", true},
        {"https:///no-host", false},
        {"https:", false},
        {"ftp://example.org/file", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"example.org/no-scheme", false},
        {"The China Study (book)", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(web_link::isOpenable(QString::fromUtf8(c.address)), c.openable);
    }
}

TEST(WebLink, ADoiJoinsItsResolverWithExactlyOneSlash)
{
    struct Case {
        const char *base;
        const char *doi;
        const char *address;
    };
    const Case cases[] = {
        {"https://doi.org/", "10.1000/xyz", "https://doi.org/10.1000/xyz"},
        {"https://doi.org", "10.1000/xyz", "https://doi.org/10.1000/xyz"},
        {"https://doi.org/", "/10.1000/xyz", "https://doi.org/10.1000/xyz"},
        {"https://doi.org//", "//10.1000/xyz", "https://doi.org/10.1000/xyz"},
        // Slashes inside the DOI are its own.
        {"https://doi.org/", "10.1016/0140-6736(90)91656-U", "https://doi.org/10.1016/0140-6736(90)91656-U"},
        {"https://doi.org/", "", ""},
        {"https://doi.org/", "/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.doi);
        EXPECT_EQ(web_link::doiAddress(QString::fromUtf8(c.base), QString::fromUtf8(c.doi)), QString::fromUtf8(c.address));
    }
}
