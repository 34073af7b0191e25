// Readable names for table-driven test cases: the case's description.
#pragma once

#include <cctype>
#include <string>

namespace quorvel::test {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name + "_" + std::to_string(info.index);
    }
};

} // namespace quorvel::test
