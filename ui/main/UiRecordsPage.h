#pragma once
// The records page ("RecordsPage", 战绩): matches played and won per
// opponent level, the winning streaks and the last ten results, read from
// the profile each time it opens. Opens and closes itself.
#include <string>

#include "engine/GameObject.h"

struct MatchResult;

class UiRecordsPage : public engine::Component {
public:
    static constexpr const char* kPath = "RecordsPage";

    void OpenMe();
    void Close();
    void RefreshUi();

    // One result as its row shows it: date, level, result, moves, gold.
    static std::string DateOf(const MatchResult& result);

    std::string TypeName() const override { return "UiRecordsPage"; }

private:
    bool _isOpen = false;
};
