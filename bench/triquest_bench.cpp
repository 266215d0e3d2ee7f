// Passes per second of triquest's search over -1000..1000 (about 4 * 10^6 passes), against a
// plain C++ loop over doubles doing the same tests and building the same entries.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "forms/text.h"
#include "stored_form.h"
#include "timing.h"
#include "triquest/handlers.h"

namespace {

// x = (7 - y - z) / 1000: about one pair in two thousand is a solution. Read through volatile
// so that the plain loop, like the search, knows its inputs only at run time.
volatile double inputs[] = {1000, 1, 1, 7, -1000, 1000};

void appendNumber(std::u16string& out, double v) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(v)).ptr;
    out.append(digits, end);
}

// Remainder of the rounded operands, as the runtime takes it.
std::int32_t remainder(double dividend, double divisor) {
    const auto n = static_cast<std::int32_t>(std::nearbyint(dividend));
    const auto m = static_cast<std::int32_t>(std::nearbyint(divisor));
    return n % m;
}

std::size_t plainSearch() {
    const double kA = inputs[0], kB = inputs[1], kC = inputs[2], kD = inputs[3];
    const double kLo = inputs[4], kHi = inputs[5];
    std::u16string r;
    for (double z = kLo; z <= kHi; z += 1) {
        for (double y = kLo; y <= kHi; y += 1) {
            const double difference = kD - kB * y - kC * z;
            const double x = difference / kA;
            // Both tests for every pair, as the search takes them.
            const bool positive = x > 0;
            const bool divisible = remainder(difference, kA) == 0;
            if (positive & divisible & (std::trunc(x) == x)) {
                r += u'(';
                appendNumber(r, x);
                r += u',';
                appendNumber(r, y);
                r += u',';
                appendNumber(r, z);
                r += u")  ";
            }
        }
    }
    return r.size();
}

}  // namespace

int main() {
    const double passes = (inputs[5] - inputs[4] + 1) * (inputs[5] - inputs[4] + 1);
    std::size_t oursLength = 0, plainLength = 0;
    const double ours = bestSeconds(3, [&] {
        auto form = testing_forms::loadStoredForm("Form1");
        triquest::Form1 window(*form);
        testing_forms::type(*form, {{"ta", "1000"}, {"tb", "1"}, {"tc", "1"}, {"td", "7"},
                                    {"tx1", "-1000"}, {"tx2", "1000"}});
        window.rezyltClick();
        oursLength = form->text("r").size();
    });
    const double plain = bestSeconds(3, [&] { plainLength = plainSearch(); });

    std::printf("entries text: %zu / %zu chars\n", oursLength, plainLength);
    std::printf("our search:  %.3g passes/s (%.1f ms)\n", passes / ours, ours * 1e3);
    std::printf("plain loop:  %.3g passes/s (%.1f ms)\n", passes / plain, plain * 1e3);
    std::printf("ours / plain = %.2f (goal >= 0.5)\n", plain / ours);
    return oursLength == plainLength ? 0 : 1;
}
