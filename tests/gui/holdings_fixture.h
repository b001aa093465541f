// A small holdings file and helpers shared by the command tests.
#pragma once

#include <filesystem>

#include "window_fixture.h"

class CommandTest : public WindowTest {
protected:
    // Writes the holdings file and answers the next open dialog with it.
    void ScriptHoldingsChoice()
    {
        std::filesystem::create_directories(dir.path() / "trip");
        testing_support::WriteBytes(HoldingsPath(), Holdings());
        dialogs.ChooseFile(QString::fromStdString(HoldingsPath()));
    }
    // ... and chooses it with the button.
    void ChooseHoldings()
    {
        ScriptHoldingsChoice();
        Button("holdingsFileButton")->click();
    }
    std::string HoldingsPath() const { return dir.File("trip/holdings.txt"); }

    static std::string Holdings()
    {
        return Gbk(QString::fromUtf8("THIS IS BIANMA DATA\r\n"
                                     "9787111075851^^数据结构^^C语言版^^严蔚敏^^清华大学出版社^^1997-04^^22.00^^3\r\n"
                                     "9780306406157^^Signals, Noise^^sub^^Author^^Plenum^^1985^^9.50^^12\r\n"
                                     "9787000010000^^计算机概论^^^^张三^^科学出版社^^2001^^35.00^^1\r\n"
                                     "9780306406157^^Signals 2^^^^Other^^Plenum^^1986^^19.00^^7\r\n"));
    }

    std::vector<std::string> Column(const widgets::StringGrid* grid, int column) const
    {
        std::vector<std::string> cells;
        for (int r = 1; r < grid->RowCount(); ++r) cells.push_back(grid->Cells(column, r));
        return cells;
    }

    // The kinds and texts of the message boxes shown since the last call
    // (file dialogs left out).
    std::vector<std::pair<Kind, QString>> Boxes()
    {
        std::vector<std::pair<Kind, QString>> boxes;
        for (const auto& s : Shown())
            if (s.kind != Kind::Open && s.kind != Kind::Save) boxes.emplace_back(s.kind, s.text);
        return boxes;
    }
    static std::pair<Kind, QString> Notice(const char* utf8) { return {Kind::Notice, QString::fromUtf8(utf8)}; }
};
