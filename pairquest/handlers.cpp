#include "pairquest/handlers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "forms/operations.h"
#include "forms/text.h"

namespace pairquest {

using namespace forms;

void Formpair2::rezyltClick() {
    // Inputs, each read, converted and stored before the next box is read.
    a = Variant::r8(rtcR8ValFromBstr(form_.text("ta")));
    b = Variant::r8(rtcR8ValFromBstr(form_.text("tb")));
    c = Variant::r8(rtcR8ValFromBstr(form_.text("tc")));
    rangeMin = Variant::r8(rtcR8ValFromBstr(form_.text("tx1")));
    rangeMax = Variant::r8(rtcR8ValFromBstr(form_.text("tx2")));

    // Bounds: the upper one first; neither is recomputed during the loop.
    const std::int16_t xLimit = vbaI2Var(rangeMax);
    x = vbaI2Var(rangeMin);

    const Variant zero = Variant::i2(0, VT_I2 | VT_RESERVED);
    while (x <= xLimit) {
        // The quotient, kept in double so that every y shown is exact.
        const Variant product = vbaVarMul(a, Variant::i2(x));
        const Variant difference = vbaVarSub(c, product);
        y = vbaVarDiv(difference, b).dblVal;
        const Variant positive = Variant::boolean(y > 0.0);

        // The remainder test, computed afresh and always, whatever the sign test gave.
        const Variant product2 = vbaVarMul(a, Variant::i2(x));
        const Variant difference2 = vbaVarSub(c, product2);
        const Variant remainder = vbaVarMod(difference2, b);
        const Variant both = vbaVarAnd(vbaVarCmpEq(remainder, zero), positive);

        if (vbaBoolVarNull(both) && std::trunc(y) == y) {
            form_.setText("tx", vbaStrI2(x));
            form_.setText("ty", vbaStrVarVal(Variant::r8(y)));
            String old = form_.text("r");
            const String tx = form_.text("tx");
            const String ty = form_.text("ty");
            // Each step gives up its left side, so the text grows in place without extra holds.
            String entry = vbaStrCat(std::move(old), u"(");
            entry = vbaStrCat(std::move(entry), tx);
            entry = vbaStrCat(std::move(entry), u",");
            entry = vbaStrCat(std::move(entry), ty);
            entry = vbaStrCat(std::move(entry), u")");
            entry = vbaStrCat(std::move(entry), u"  ");
            form_.setText("r", std::move(entry));
        }

        // The range may reach the largest 16-bit value: that x is the last, not an overflow.
        if (x == std::numeric_limits<std::int16_t>::max()) break;
        ++x;
    }
}

void Formpair2::command1Click() { form_.setText("r", String()); }

ClickHandlers bind(Form& form) {
    auto window = std::make_shared<Formpair2>(form);
    return {
        {"rezylt", [window] { window->rezyltClick(); }},
        {"Command1", [window] { window->command1Click(); }},
    };
}

}  // namespace pairquest
