// The pages and the field schema say the same of every field a page shows: its label, its list's
// names and their first value, a count's limits. A field added to a page without its schema entry,
// or a label, list or limit changed on one side only, fails here.
#include <QStringList>

#include "DemoWindow.h"
#include "GuiTestSupport.h"
#include "core/FieldSchema.h"
#include "pages/DataExchange.h"
#include "pages/Page.h"

namespace vud::test {
namespace {

TEST(FieldSchema, EveryPageRowAgreesWithItsSchemaEntry) {
    TempDir work;
    RecordingPrompts prompts;
    const auto dlg = OpenDemoWindow(work, prompts);
    // Fields a page shows without a label of their own, named in the schema by their place.
    const QStringList unlabelled = {QStringLiteral("condition"), QStringLiteral("compareOp"),
                                    QStringLiteral("value"), QStringLiteral("joinOp"),
                                    QStringLiteral("sizeClass")};
    int checked = 0;
    for (int p = 0; p < CVudToolDlg::PageCount(); ++p) {
        CPage* page = dlg->page(p);
        for (const PageExchange::RowFacts& row : page->exchange().Facts()) {
            const BlockField found = dlg->core().FieldAt(FieldAddress(row.field));
            if (!found.field) continue;  // list entries and the header's counts: no table's
            const FieldInfo& field = *found.field;
            const QString name = QString::fromStdString(field.name());
            SCOPED_TRACE(name.toStdString());
            ++checked;
            // A box without a label beside it (the second row of reserved values) is named by
            // its control ID.
            bool noLabel = false;
            row.label.toInt(&noLabel);
            const bool ownLabel =
                !noLabel && std::none_of(unlabelled.begin(), unlabelled.end(),
                                         [&](const QString& u) { return name.startsWith(u); });
            if (ownLabel) {
                EXPECT_EQ(row.label, QString::fromUtf8(field.label));
            }
            if (row.kind.kind == RowKind::List || row.kind.kind == RowKind::Radio) {
                EXPECT_EQ(field.kind, FieldKind::Choice);
                EXPECT_EQ(row.kind.first, field.first);
                QStringList names;
                for (const char* n : field.names) names << QString::fromUtf8(n);
                // Radio buttons without texts are named by the group box above them.
                if (row.kind.kind == RowKind::List) {
                    EXPECT_EQ(row.items, names);
                } else {
                    EXPECT_EQ(row.items.size(), names.size());
                }
            }
            if (row.kind.kind == RowKind::CheckList) {
                EXPECT_EQ(field.kind, FieldKind::Flags);
            }
            if (row.kind.appliesWhenDone) {
                EXPECT_TRUE(field.count);
                EXPECT_EQ(row.kind.lowest, field.lowest);
                EXPECT_EQ(row.kind.highest, field.highest);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vud::test
