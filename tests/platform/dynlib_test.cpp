#include <gtest/gtest.h>

#include <utility>

#include "quorvel/platform/dynlib.h"

namespace {

using quorvel::platform::DynamicLibrary;

TEST(DynamicLibrary, LoadsByPathAndFindsFunctionAndDataExports) {
    DynamicLibrary lib(DYNLIB_FIXTURE);
    ASSERT_TRUE(lib.isOpen()) << lib.error();
    auto twice = reinterpret_cast<int (*)(int)>(lib.symbol("fixture_twice"));
    auto* value = static_cast<int*>(lib.symbol("fixture_value"));
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(*value, 42);
}

TEST(DynamicLibrary, MissingExportIsNullWithAReason) {
    DynamicLibrary lib(DYNLIB_FIXTURE);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib.symbol("dmain"), nullptr);
    EXPECT_NE(lib.error().find("dmain"), std::string::npos) << lib.error();
}

TEST(DynamicLibrary, MissingFileFailsWithAReason) {
    DynamicLibrary lib("/nonexistent/portlatch.so");
    EXPECT_FALSE(lib.isOpen());
    EXPECT_FALSE(lib.error().empty());
    EXPECT_EQ(lib.symbol("init"), nullptr);
}

TEST(DynamicLibrary, BareNameGoesThroughTheLoaderSearch) {
    DynamicLibrary lib("libm.so.6");
    ASSERT_TRUE(lib.isOpen()) << lib.error();
    EXPECT_NE(lib.symbol("cos"), nullptr);
}

TEST(DynamicLibrary, MoveHandsOverTheLibrary) {
    DynamicLibrary first(DYNLIB_FIXTURE);
    DynamicLibrary second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(second.isOpen());
    DynamicLibrary third;
    third = std::move(second);
    EXPECT_FALSE(second.isOpen());
    EXPECT_NE(third.symbol("fixture_value"), nullptr);
    third.close();
    EXPECT_FALSE(third.isOpen());
    EXPECT_EQ(third.symbol("fixture_value"), nullptr);
}

} // namespace
