// Files the loader would crash on (SIGBUS) or misread: refused with a reason
// before dlopen, cut from or patched into copies of a real shared library.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "quorvel/platform/dynlib.h"
#include "temp_folder.h"

namespace {

using quorvel::platform::DynamicLibrary;
using quorvel::platform::sharedObjectProblem;
using quorvel::testing::TempFolder;

std::string fixtureBytes() {
    std::ifstream in(DYNLIB_FIXTURE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const Elf64_Ehdr& headerOf(const std::string& bytes) { return *reinterpret_cast<const Elf64_Ehdr*>(bytes.data()); }

// Where the fixture's last loadable segment ends.
std::size_t lastSegmentEnd(const std::string& bytes) {
    const Elf64_Ehdr& header = headerOf(bytes);
    std::size_t end = 0;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

struct Damage {
    const char* name;
    std::function<std::string(std::string)> make;  // the whole file in, the damaged file out
    const char* reason;                            // a part of the reason given
};

TEST(DynamicLibraryDamaged, TheFixtureIsASixtyFourBitSharedObject) {
    const std::string bytes = fixtureBytes();
    ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
    ASSERT_EQ(bytes[EI_CLASS], ELFCLASS64);
    EXPECT_EQ(sharedObjectProblem(DYNLIB_FIXTURE), "");
    EXPECT_GT(lastSegmentEnd(bytes), headerOf(bytes).e_phoff);
}

TEST(DynamicLibraryDamaged, AFileThatIsNotWholeIsRefusedWithItsReason) {
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }, "the ELF header ends at byte 64 but the file has 0 bytes"},
        {"in the magic", [](std::string b) { return b.substr(0, 3); }, "the ELF header ends at byte 64 but the file has 3"},
        {"in the header", [](std::string b) { return b.substr(0, 40); }, "the ELF header ends at byte 64 but the file has 40"},
        {"in the program headers",
         [](std::string b) { return b.substr(0, headerOf(b).e_phoff + sizeof(Elf64_Phdr) + 3); },
         "the program header table ends at byte"},
        {"in a segment", [](std::string b) { return b.substr(0, lastSegmentEnd(b) - 1); }, "loadable segment"},
        {"as head -c 3000", [](std::string b) { return b.substr(0, 3000); }, "the file is cut short"},
        {"not ELF", [](std::string) { return std::string("#!/bin/sh\necho hello\n"); }, "no ELF header"},
        {"32-bit", [](std::string b) { b[EI_CLASS] = ELFCLASS32; return b; }, "a 32-bit library; this program is 64-bit"},
        {"other byte order", [](std::string b) { b[EI_DATA] = ELFDATA2MSB; return b; }, "the other byte order"},
        {"another processor",
         [](std::string b) { reinterpret_cast<Elf64_Ehdr*>(b.data())->e_machine = EM_SPARCV9; return b; },
         "another processor"},
        {"a program, not a library",
         [](std::string b) { reinterpret_cast<Elf64_Ehdr*>(b.data())->e_type = ET_EXEC; return b; },
         "not a shared library (ELF type 2)"},
        {"segment offset past the end",
         [](std::string b) {
             const Elf64_Ehdr& h = headerOf(b);
             for (unsigned i = 0; i < h.e_phnum; ++i) {
                 auto* p = reinterpret_cast<Elf64_Phdr*>(b.data() + h.e_phoff + i * sizeof(Elf64_Phdr));
                 if (p->p_type == PT_LOAD) p->p_offset = ~Elf64_Off(0) - 8;  // wraps with its size
             }
             return b;
         },
         "loadable segment"},
    };
    const std::string whole = fixtureBytes();
    ASSERT_GT(whole.size(), 3000u);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        TempFolder folder;
        const std::string path = folder.write("damaged.so", damage.make(whole));
        const std::string problem = sharedObjectProblem(path);
        EXPECT_NE(problem.find(damage.reason), std::string::npos) << problem;
        DynamicLibrary lib(path);
        EXPECT_FALSE(lib.isOpen());
        EXPECT_EQ(lib.error(), path + ": " + problem);
    }
}

TEST(DynamicLibraryDamaged, TheWholeCopyStillLoads) {
    TempFolder folder;
    const std::string path = folder.write("whole.so", fixtureBytes());
    DynamicLibrary lib(path);
    ASSERT_TRUE(lib.isOpen()) << lib.error();
    EXPECT_NE(lib.symbol("fixture_twice"), nullptr);
}

TEST(DynamicLibraryDamaged, AMissingFileIsLeftToTheLoader) {
    EXPECT_EQ(sharedObjectProblem("/nonexistent/uveprom.so"), "");
    DynamicLibrary lib("/nonexistent/uveprom.so");
    EXPECT_NE(lib.error().find("No such file"), std::string::npos) << lib.error();
}

}  // namespace
