// How the results box grows: pairquest's search for a = 0, b = 1, c = 1 over the whole 16-bit
// range (65,536 entries) with the runtime's String, against the same steps with a string that
// copies the whole text on every concatenation, and against a plain std::u16string build.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>

#include "forms/operations.h"
#include "forms/text.h"
#include "pairquest/handlers.h"
#include "stored_form.h"
#include "timing.h"

namespace {

using namespace forms;

// A text that copies both sides into a new buffer on every concatenation.
struct CopyingText {
    std::u16string text;
};
CopyingText cat(const CopyingText& left, std::u16string_view right) {
    CopyingText out;
    out.text.reserve(left.text.size() + right.size());
    out.text.append(left.text).append(right);
    return out;
}

// The search's steps for a = 0, b = 1, c = 1 with the copying text in place of String.
std::size_t copyingSearch() {
    const Variant a = Variant::r8(0), b = Variant::r8(1), c = Variant::r8(1);
    const Variant zero = Variant::i2(0, VT_I2 | VT_RESERVED);
    CopyingText r;
    for (std::int32_t i = -32768; i <= 32767; ++i) {
        const auto x = static_cast<std::int16_t>(i);
        const double y = vbaVarDiv(vbaVarSub(c, vbaVarMul(a, Variant::i2(x))), b).dblVal;
        const Variant positive = Variant::boolean(y > 0.0);
        const Variant rem = vbaVarMod(vbaVarSub(c, vbaVarMul(a, Variant::i2(x))), b);
        if (!vbaBoolVarNull(vbaVarAnd(vbaVarCmpEq(rem, zero), positive))) continue;
        const std::u16string tx = vbaStrI2(x).str();
        const std::u16string ty = vbaStrVarVal(Variant::r8(y)).str();
        CopyingText old = r;  // the whole text read from the box
        r = cat(cat(cat(cat(cat(cat(old, u"("), tx), u","), ty), u")"), u"  ");
    }
    return r.text.size();
}

std::size_t plainBuild() {
    std::u16string r;
    for (std::int32_t x = -32768; x <= 32767; ++x) {
        r += u'(';
        r += vbaStrI2(static_cast<std::int16_t>(x)).view();
        r += u",1)  ";
    }
    return r.size();
}

}  // namespace

int main() {
    std::size_t oursLength = 0, copyingLength = 0, plainLength = 0;
    // Each run clicks on a fresh window; reading the description is not timed.
    const char* inputs[][2] = {{"ta", "0"}, {"tb", "1"}, {"tc", "1"}, {"tx1", "-32768"},
                               {"tx2", "32767"}};
    double ours = 1e300;
    for (int run = 0; run < 5; ++run) {
        auto form = testing_forms::loadStoredForm("formpair2");
        for (const auto& [box, value] : inputs) testing_forms::type(*form, {{box, value}});
        pairquest::Formpair2 window(*form);
        ours = std::min(ours, bestSeconds(1, [&] { window.rezyltClick(); }));
        oursLength = form->text("r").size();
    }
    std::puts("copying baseline: one run, this takes a while...");
    const double copying = bestSeconds(1, [&] { copyingLength = copyingSearch(); });
    const double plain = bestSeconds(5, [&] { plainLength = plainBuild(); });

    std::printf("entries text: %zu / %zu / %zu chars\n", oursLength, copyingLength, plainLength);
    std::printf("our search:          %9.3f ms\n", ours * 1e3);
    std::printf("copying baseline:    %9.3f ms\n", copying * 1e3);
    std::printf("plain u16string +=:  %9.3f ms\n", plain * 1e3);
    std::printf("baseline / ours = %.1f (goal >= 100)\n", copying / ours);
    std::printf("ours / plain    = %.2f (goal <= 3)\n", ours / plain);
    return oursLength == copyingLength && oursLength == plainLength ? 0 : 1;
}
