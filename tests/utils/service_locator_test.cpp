#include "utils/service_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_disposed;

struct Named {
    explicit Named(std::string n) : name(std::move(n)) {}
    ~Named() { g_disposed.push_back(name); }
    std::string name;
};
struct First : Named { First() : Named("first") {} };
struct Second : Named { Second() : Named("second") {} };
struct Lazy : Named { Lazy() : Named("lazy") {} };
struct Kept : Named { Kept() : Named("kept") {} };
struct Never {};
} // namespace

TEST(ServiceLocator, LooksUpProvidedAndLazyServicesByType)
{
    ServiceLocator locator;
    auto first = std::make_shared<First>();
    locator.provide(first);
    int made = 0;
    locator.registerFactory<Lazy>([&made]() {
        ++made;
        return std::make_shared<Lazy>();
    });
    EXPECT_EQ(locator.get<First>(), first);
    EXPECT_EQ(made, 0);
    auto lazy = locator.get<Lazy>();
    EXPECT_EQ(locator.get<Lazy>(), lazy);
    EXPECT_EQ(made, 1);
}

TEST(ServiceLocator, UnknownTypeIsAClearError)
{
    ServiceLocator locator;
    try {
        locator.get<Never>();
        FAIL() << "no error";
    } catch (const ServiceNotFound &error) {
        EXPECT_NE(std::string(error.what()).find("No service of type"), std::string::npos);
    }
}

TEST(ServiceLocator, DisposesInReverseOrderOfCreation)
{
    g_disposed.clear();
    auto kept = std::make_shared<Kept>();
    {
        ServiceLocator locator;
        locator.registerFactory<Lazy>([]() { return std::make_shared<Lazy>(); });
        locator.provide(std::make_shared<First>());
        locator.provide(kept, false);
        locator.provide(std::make_shared<Second>());
        locator.get<Lazy>(); // created last
        locator.dispose();
        EXPECT_EQ(g_disposed, (std::vector<std::string>{"lazy", "second", "first"}));
    }
    EXPECT_EQ(kept->name, "kept");
}
