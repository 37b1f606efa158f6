#pragma once
// What the data tables need from the editor's main window.

#include <cstdint>
#include <vector>

#include <QString>

namespace vud {

class UserPrompts;

class TableEditHost {
public:
    virtual UserPrompts& TablesPrompts() = 0;
    // An edit of the tables, as one step of the edit history: it may change these units and the
    // two tables. After the end the window shows the data again (pages, title, the tables).
    virtual void BeginTableEdit(const QString& name, const std::vector<std::int32_t>& units) = 0;
    virtual void EndTableEdit() = 0;
    // Save (Ctrl+S) as the main window's.
    virtual void SaveFromTables() = 0;

protected:
    ~TableEditHost() = default;
};

}  // namespace vud
