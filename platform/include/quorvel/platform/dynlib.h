// A loaded shared library: dlopen(RTLD_NOW | RTLD_LOCAL) on construction,
// dlclose on destruction. A bare name (no "/") goes through the dynamic
// loader's search, so an installed library is found by its name. A path is checked first:
// a file that is not a whole shared object for this machine is refused with
// the reason, because the loader would crash on it (SIGBUS) instead.
#pragma once

#include <string>

namespace quorvel::platform {

// Why the file at path cannot be a whole shared object for this machine: no
// ELF header, another class, byte order or processor, not a shared library,
// or its header, program headers or a loadable segment reach past its end.
// Empty when it is whole, and when it cannot be opened (the loader says why).
std::string sharedObjectProblem(const std::string& path);

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    explicit DynamicLibrary(const std::string& path) { open(path); }
    ~DynamicLibrary() { close(); }

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Closes what was open first. False (with error() set) when it fails.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    explicit operator bool() const { return isOpen(); }

    // The address of an export (function or data); nullptr when there is no
    // such export or no library.
    void* symbol(const char* name) const;

    // The loader's text for the last failure of open() or symbol().
    std::string error() const { return m_error; }

private:
    void* m_handle = nullptr;
    mutable std::string m_error;
};

} // namespace quorvel::platform
