// Arbitrary bytes as an SVG picture of the book. Completing it must finish, only add to
// the text (every input byte kept, in order, each addition one of the two attributes
// counted), and leave text in which nothing more is added.

#include <cstdint>
#include <string>

#include "outside/litgen/SvgPictures.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using leaf::fuzz::Check;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string svg = input;
    const size_t added = litgen::CompleteSvgPicture(svg);
    Check(svg.size() >= input.size() + added * 5 && svg.size() <= input.size() + added * 11);
    size_t at = 0;
    for (char ch : svg)
        if (at < input.size() && ch == input[at])
            ++at;
    Check(at == input.size());
    std::string again = svg;
    Check(litgen::CompleteSvgPicture(again) == 0 && again == svg);
    return 0;
}
