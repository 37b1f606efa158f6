#pragma once
// What the benchmarks of the editor's window share: prompts that answer nothing, and a main that
// runs the benchmarks in an offscreen application.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <optional>

#include "prompts/UserPrompts.h"

namespace vud::bench {

// Every message passes unseen and every question gets its default answer.
class QuietPrompts final : public UserPrompts {
public:
    void Message(QWidget*, const QString&, const QString&) override {}
    void ChooseValues(QWidget*, const QString&, const std::vector<ConflictRow>& rows,
                      std::vector<bool>& takeTheirs) override {
        takeTheirs.assign(rows.size(), false);
    }
    int Choose(QWidget*, const QString&, const QStringList&, int defaultAnswer,
               const QString& = {}) override {
        return defaultAnswer;
    }
    bool Confirm(QWidget*, const QString&, const QString&, const QString&,
                 const QString& = {}) override {
        return false;
    }
    std::optional<QString> SaveFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> OpenFileName(QWidget*, const QString&) override { return {}; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
};

// The benchmarks given on the command line, in an application on the offscreen platform.
inline int RunWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vud::bench
