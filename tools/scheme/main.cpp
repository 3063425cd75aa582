// zorvane-scheme SEED light|dark        the tonal-spot scheme of SEED as one JSON object
// zorvane-scheme --harmonize DESIGN SOURCE  DESIGN harmonised toward SOURCE
// Colours are written 0xAARRGGBB.

#include "color/Harmonize.h"
#include "color/Scheme.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// Accepts exactly ten characters, so alpha has to be written out: 0xFF336699 parses, while
// 0x336699 and #336699 give nullopt, as does a non-hex digit.
std::optional<zcolor::Argb> parseColor(std::string_view text)
{
    if (text.size() != 10 || (text.substr(0, 2) != "0x" && text.substr(0, 2) != "0X"))
        return std::nullopt;
    zcolor::Argb value = 0;
    for (char c : text.substr(2)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: 1 then A gives 1, then 16 | 10 = 26. The
        // length check limits this to eight digits, 32 bits in all.
        value = value << 4 | zcolor::Argb(digit);
    }
    return value;
}

void printColor(zcolor::Argb argb)
{
    // Quoted because JSON has no hexadecimal numbers.
    std::printf("\"0x%08X\"", unsigned(argb));
}

int usage()
{
    std::fputs("usage: zorvane-scheme 0xAARRGGBB light|dark | zorvane-scheme --harmonize 0xAARRGGBB 0xAARRGGBB\n",
               stderr);
    // Returned by main as the exit status; the text goes to stderr, so stdout carries only
    // results.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return usage();
    const std::string_view first = argv[1];

    if (first == "--harmonize") {
        // The count is tested before argv[3] is read: with three arguments it is a null pointer,
        // which a string_view cannot be built from.
        const auto design = argc == 4 ? parseColor(argv[2]) : std::nullopt;
        const auto source = argc == 4 ? parseColor(argv[3]) : std::nullopt;
        if (!design || !source)
            return usage();
        std::printf("0x%08X\n", unsigned(zcolor::harmonize(*design, *source)));
        return 0;
    }

    const std::string_view brightness = argc == 3 ? argv[2] : "";
    const auto seed = parseColor(first);
    if (!seed || (brightness != "light" && brightness != "dark"))
        return usage();

    const zcolor::Scheme scheme = zcolor::tonalSpotScheme(*seed, brightness == "dark");
    const auto &names = zcolor::schemeRoleNames();
    std::puts("{");
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::printf("  \"%.*s\": ", int(names[i].size()), names[i].data());
        // Names and roles are paired by index, so both must keep the same order.
        printColor(scheme.roles[i]);
        // JSON allows no comma after the last member; puts ends the line either way.
        std::puts(i + 1 < names.size() ? "," : "");
    }
    std::puts("}");
    return 0;
}
