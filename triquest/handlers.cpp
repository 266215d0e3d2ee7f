#include "triquest/handlers.h"

#include <cmath>
#include <memory>
#include <utility>

#include "forms/operations.h"
#include "forms/text.h"

namespace triquest {

using namespace forms;

namespace {

bool isWhole(double v) { return std::trunc(v) == v; }

}  // namespace

void Form1::rezyltClick() {
    // Inputs in their order; d goes straight from the number to 16 bits.
    a = Variant::r8(rtcR8ValFromBstr(form_.text("ta")));
    b = Variant::r8(rtcR8ValFromBstr(form_.text("tb")));
    c = Variant::r8(rtcR8ValFromBstr(form_.text("tc")));
    d = vbaFpI2(rtcR8ValFromBstr(form_.text("td")));
    rangeMin = Variant::r8(rtcR8ValFromBstr(form_.text("tx1")));
    rangeMax = Variant::r8(rtcR8ValFromBstr(form_.text("tx2")));

    // The outer counter and the loops' captured ends and steps live only for this search.
    Variant z;
    Variant outerEnd, outerStep, innerEnd, innerStep;
    const Variant step = Variant::i2(1);
    const Variant zero = Variant::i2(0, VT_I2 | VT_RESERVED);

    for (bool outer = vbaVarForInit(z, outerEnd, outerStep, rangeMin, rangeMax, step); outer;
         outer = vbaVarForNext(z, outerEnd, outerStep)) {
        for (bool inner = vbaVarForInit(y, innerEnd, innerStep, rangeMin, rangeMax, step); inner;
             inner = vbaVarForNext(y, innerEnd, innerStep)) {
            // The quotient, kept in double so that every x shown is exact.
            const Variant by = vbaVarMul(b, y);
            const Variant dby = vbaVarSub(Variant::i2(d), by);
            const Variant cz = vbaVarMul(c, z);
            const Variant difference = vbaVarSub(dby, cz);
            x = vbaVarDiv(difference, a).dblVal;
            const Variant positive = Variant::boolean(x > 0.0);

            // The remainder test, computed afresh and always, whatever the sign test gave.
            const Variant by2 = vbaVarMul(b, y);
            const Variant dby2 = vbaVarSub(Variant::i2(d), by2);
            const Variant cz2 = vbaVarMul(c, z);
            const Variant difference2 = vbaVarSub(dby2, cz2);
            const Variant remainder = vbaVarMod(difference2, a);
            const Variant both = vbaVarAnd(vbaVarCmpEq(remainder, zero), positive);

            if (vbaBoolVarNull(both) && isWhole(x) && isWhole(numericValue(y)) &&
                isWhole(numericValue(z))) {
                form_.setText("tx", vbaStrVarVal(Variant::r8(x)));
                form_.setText("ty", vbaStrVarVal(y));
                form_.setText("tz", vbaStrVarVal(z));
                String old = form_.text("r");
                const String tx = form_.text("tx");
                const String ty = form_.text("ty");
                const String tz = form_.text("tz");
                // Each step gives up its left side, so the text grows in place without extra holds.
                String entry = vbaStrCat(std::move(old), u"(");
                entry = vbaStrCat(std::move(entry), tx);
                entry = vbaStrCat(std::move(entry), u",");
                entry = vbaStrCat(std::move(entry), ty);
                entry = vbaStrCat(std::move(entry), u",");
                entry = vbaStrCat(std::move(entry), tz);
                entry = vbaStrCat(std::move(entry), u")");
                entry = vbaStrCat(std::move(entry), u"  ");
                form_.setText("r", std::move(entry));
            }
        }
    }
}

void Form1::command1Click() { form_.setText("r", String()); }

ClickHandlers bind(Form& form) {
    auto window = std::make_shared<Form1>(form);
    return {
        {"rezylt", [window] { window->rezyltClick(); }},
        {"Command1", [window] { window->command1Click(); }},
    };
}

}  // namespace triquest
