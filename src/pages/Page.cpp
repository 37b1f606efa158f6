#include "pages/Page.h"

#include <array>

namespace vud {

CPage::CPage(const PageTemplate& tmpl, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts), exchange_(*this, prompts) {
    BuildPage(*this, tmpl);
    hide();  // created hidden; the tab strip shows one page at a time
}

namespace {

// Size, font and caption of the pages still to be filled in.
constexpr std::array kEmptyPageTemplates = {
    PageTemplate{132, "Grade", 611, 285, "Times New Roman", 8, {}},
    PageTemplate{139, "Magic", 342, 193, "System", 10, {}},
    PageTemplate{140, "Upgrade", 349, 216, "System", 10, {}},
    PageTemplate{142, "Ability", 344, 192, "System", 10, {}},
    PageTemplate{144, "Object Type", 527, 406, "@궁서체", 8, {}},
    PageTemplate{134, "Button", 620, 272, "Times New Roman", 8, {}},
};

const PageTemplate& EmptyPageTemplate(int templateId) {
    for (const PageTemplate& t : kEmptyPageTemplates) {
        if (t.templateId == templateId) return t;
    }
    throw std::logic_error("no page template " + std::to_string(templateId));
}

}  // namespace

CEmptyPage::CEmptyPage(int templateId, UserPrompts& prompts, QWidget* parent)
    : CPage(EmptyPageTemplate(templateId), prompts, parent) {}

}  // namespace vud
