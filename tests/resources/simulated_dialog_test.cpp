// The host tests show the welcome dialog as the simulated desktop lays it out
// from its own copy of the template; that copy must say what the compiled
// res/velmora.rc says, control by control, or the host tests would judge a
// dialog that the user never sees.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/simulated_desktop.h"
#include "res/resource.h"
#include "resources/dialog_template.h"
#include "resources/resource_reader.h"

namespace {

// The predefined control classes, as the template names them by atom.
std::u16string classOfAtom(uint16_t atom) {
    switch (atom) {
        case 0x0080:
            return u"Button";
        case 0x0081:
            return u"Edit";
        case 0x0082:
            return u"Static";
        default: {
            const std::string number = "#" + std::to_string(atom);
            return std::u16string(number.begin(), number.end());
        }
    }
}

std::u16string classOf(const NameOrOrdinal& windowClass) {
    return windowClass.text.empty() ? classOfAtom(windowClass.ordinal) : windowClass.text;
}

std::u16string utf16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

std::string shown(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

// Where the simulated dialog departs from the compiled one, one line each.
std::vector<std::string> differences(const DialogTemplate& compiled,
                                     const sim::WelcomeTemplate& simulated) {
    std::vector<std::string> found;
    auto compare = [&found](const std::string& what, long long inRc, long long inSim) {
        if (inRc != inSim) {
            found.push_back(what + ": " + std::to_string(inRc) + " in res/velmora.rc, " +
                            std::to_string(inSim) + " on the simulated desktop");
        }
    };
    auto compareText = [&found](const std::string& what, const std::u16string& inRc,
                                const std::u16string& inSim) {
        if (inRc != inSim) {
            found.push_back(what + ": \"" + shown(inRc) + "\" in res/velmora.rc, \"" +
                            shown(inSim) + "\" on the simulated desktop");
        }
    };
    compare("dialog width", compiled.cx, simulated.cx);
    compare("dialog height", compiled.cy, simulated.cy);
    compare("controls", static_cast<long long>(compiled.controls.size()),
            static_cast<long long>(simulated.controls.size()));
    for (size_t i = 0; i < compiled.controls.size() && i < simulated.controls.size(); ++i) {
        const DialogControl& rc = compiled.controls[i];
        const sim::TemplateControl& sim = simulated.controls[i];
        const std::string control = "control " + std::to_string(i + 1) + " ";
        compareText(control + "class", classOf(rc.windowClass), utf16(sim.className));
        compareText(control + "text", rc.title.text, utf16(sim.text));
        compare(control + "id", rc.id, sim.id);
        compare(control + "x", rc.x, sim.x);
        compare(control + "y", rc.y, sim.y);
        compare(control + "width", rc.cx, sim.cx);
        compare(control + "height", rc.cy, sim.cy);
        compare(control + "style", rc.style, sim.style);
    }
    return found;
}

DialogTemplate compiledWelcomeDialog() {
    const std::vector<Resource> resources =
        readResources(readWholeFile(VELMORA_COMPILED_RESOURCES));
    const std::vector<Resource> found = findResources(resources, RES_TYPE_DIALOG, IDD_WELCOME);
    if (found.size() != 1) throw std::runtime_error("no single welcome dialog in the resources");
    return parseDialogEx(found.front().data);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST(SimulatedWelcomeDialog, SaysWhatTheCompiledTemplateSays_ControlByControl) {
    const std::vector<std::string> found =
        differences(compiledWelcomeDialog(), sim::welcomeDialogTemplate());
    EXPECT_TRUE(found.empty()) << joined(found);
}

// One change planted in the simulated desktop's copy; the comparison must
// catch each of them.
struct Plant {
    const char* name;
    std::function<void(sim::WelcomeTemplate&)> plant;
    const char* caught;  // the start of the line that reports it
};

void PrintTo(const Plant& plant, std::ostream* os) {
    *os << plant.name;
}

const Plant kPlants[] = {
    {"ClassOfTheButton", [](sim::WelcomeTemplate& t) { t.controls[0].className = L"Static"; },
     "control 1 class"},
    {"IdOfTheButton", [](sim::WelcomeTemplate& t) { t.controls[0].id = 2; }, "control 1 id"},
    {"TextOneLetterOff",
     [](sim::WelcomeTemplate& t) { t.controls[3].text = L"Welcome to the Velmora Demo."; },
     "control 4 text"},
    {"TextCorrectedSpelling",
     [](sim::WelcomeTemplate& t) {
         t.controls[1].text =
             L"Velmora will open some common applications and demonstrate the switch order.";
     },
     "control 2 text"},
    {"LeftEdge", [](sim::WelcomeTemplate& t) { t.controls[2].x += 1; }, "control 3 x"},
    {"TopEdge", [](sim::WelcomeTemplate& t) { t.controls[4].y -= 1; }, "control 5 y"},
    {"Width", [](sim::WelcomeTemplate& t) { t.controls[5].cx += 10; }, "control 6 width"},
    {"Height", [](sim::WelcomeTemplate& t) { t.controls[0].cy = 15; }, "control 1 height"},
    {"StyleWithoutTabStop",
     [](sim::WelcomeTemplate& t) { t.controls[0].style &= ~DWORD{0x00010000}; }, "control 1 style"},
    {"TwoControlsSwapped", [](sim::WelcomeTemplate& t) { std::swap(t.controls[1], t.controls[2]); },
     "control 2 text"},
    {"ControlMissing", [](sim::WelcomeTemplate& t) { t.controls.pop_back(); }, "controls"},
    {"DialogWider", [](sim::WelcomeTemplate& t) { t.cx += 1; }, "dialog width"},
};

class PlantedDifference : public ::testing::TestWithParam<Plant> {};

TEST_P(PlantedDifference, IsCaughtAndNamed) {
    sim::WelcomeTemplate planted = sim::welcomeDialogTemplate();
    GetParam().plant(planted);
    const std::vector<std::string> found = differences(compiledWelcomeDialog(), planted);
    ASSERT_FALSE(found.empty()) << "the planted difference passed";
    EXPECT_EQ(found.front().rfind(GetParam().caught, 0), 0u) << joined(found);
}

INSTANTIATE_TEST_SUITE_P(Resources, PlantedDifference, ::testing::ValuesIn(kPlants),
                         [](const ::testing::TestParamInfo<Plant>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
