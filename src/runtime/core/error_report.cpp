// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/error_report.h"

namespace zorabo {

namespace {
// Builds the Japanese text of a runtime error for the user. errorReportText puts it together line
// by line from the error's number, position and detail, and takes the wording for the number from
// the switch, whose default covers a number without a case of its own.
const char* meaning(int number) {
    switch (number) {
        case error_number::kInvalidCall:
            return "プロシージャの呼び出しが不正です";
        case error_number::kOverflow:
            return "オーバーフローしました";
        case error_number::kTypeMismatch:
            return "型が一致しません";
        case error_number::kInputPastEnd:
            return "ファイルの終わりを越えて読み込もうとしました";
        case error_number::kFileAccess:
            return "パス名またはファイル名が無効です";
        case error_number::kInvalidValue:
            return "プロパティの値が無効です";
        case error_number::kNoSuchControl:
            return "コントロールが見つかりません";
        default:
            return "実行時エラーが発生しました";
    }
}
}  // namespace

std::string errorReportText(const RuntimeError& error) {
    std::string text =
        "実行時エラー " + std::to_string(error.number()) + ": " + meaning(error.number()) + "\n";
    text += "位置: " + (error.position().empty() ? std::string("不明") : error.position()) + "\n";
    // An error without a detail gets no line for it, while an empty position is still reported, as
    // unknown.
    if (*error.what() != '\0') {
        text += "詳細: " + std::string(error.what()) + "\n";
    }
    text += "プログラムを終了します。";
    return text;
}

}  // namespace zorabo
