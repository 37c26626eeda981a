<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>zorabo::HistoryWindow</name>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 時間 %2 分</translation>
    </message>
    <message>
        <source>Reading history</source>
        <translation>読書の記録</translation>
    </message>
    <message>
        <source>Every folder together</source>
        <translation>すべてのフォルダの合計</translation>
    </message>
    <message>
        <source>The last 7 days</source>
        <translation>最近 7 日間</translation>
    </message>
    <message>
        <source>The last 30 days</source>
        <translation>最近 30 日間</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>ページ</translation>
    </message>
    <message>
        <source>Pages per day</source>
        <translation>1 日ごとのページ数</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>分</translation>
    </message>
    <message>
        <source>min</source>
        <translation>分</translation>
    </message>
    <message>
        <source>Minutes per day</source>
        <translation>1 日ごとの読書時間 (分)</translation>
    </message>
    <message>
        <source>Pages and minutes per day</source>
        <translation>1 日ごとのページ数と読書時間</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日付</translation>
    </message>
    <message>
        <source>Per &amp;day</source>
        <translation>日ごと(&amp;D)</translation>
    </message>
    <message>
        <source>Days read</source>
        <translation>読んだ日</translation>
    </message>
    <message>
        <source>&amp;Calendar</source>
        <translation>カレンダー(&amp;C)</translation>
    </message>
    <message>
        <source>Interval set</source>
        <translation>設定した間隔</translation>
    </message>
    <message>
        <source>Pace kept</source>
        <translation>実際のペース</translation>
    </message>
    <message>
        <source>s a page</source>
        <translation>秒/ページ</translation>
    </message>
    <message>
        <source>Pace per session</source>
        <translation>読書ごとのペース</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>読書</translation>
    </message>
    <message>
        <source>Interval set (s)</source>
        <translation>設定した間隔 (秒)</translation>
    </message>
    <message>
        <source>Pace kept (s a page)</source>
        <translation>実際のペース (秒/ページ)</translation>
    </message>
    <message>
        <source>&amp;Pace</source>
        <translation>ペース(&amp;P)</translation>
    </message>
    <message>
        <source>Finish estimate</source>
        <translation>読了の見込み</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>読了(&amp;F)</translation>
    </message>
    <message>
        <source>The log&apos;s rows</source>
        <translation>記録の行</translation>
    </message>
    <message>
        <source>De&amp;lete the selected rows</source>
        <translation>選んだ行を削除(&amp;L)</translation>
    </message>
    <message>
        <source>Delete the selected rows from the log? This cannot be undone.</source>
        <translation>選んだ行を記録から削除しますか? 元に戻せません。</translation>
    </message>
    <message>
        <source>Delete every row of this folder&apos;s log? This cannot be undone.</source>
        <translation>このフォルダの記録の行をすべて削除しますか? 元に戻せません。</translation>
    </message>
    <message>
        <source>&amp;Rows</source>
        <translation>行(&amp;R)</translation>
    </message>
    <message>
        <source>%1 (gone)</source>
        <translation>%1 (ありません)</translation>
    </message>
    <message>
        <source>%1 is gone: it has no log to show.</source>
        <translation>%1 はもうありません: 表示する記録がありません。</translation>
    </message>
    <message>
        <source>The log cannot be read or changed: %1</source>
        <translation>記録を読むか変更することができません: %1</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>合計</translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation>%1 から %2 まで</translation>
    </message>
    <message>
        <source>Choose one folder to see when its book will be finished.</source>
        <translation>読了の見込みを見るにはフォルダを 1 つ選んでください。</translation>
    </message>
    <message>
        <source>The folder&apos;s settings cannot be read: %1</source>
        <translation>フォルダの設定を読めません: %1</translation>
    </message>
    <message>
        <source>This folder has no settings file yet: there is no current reading.</source>
        <translation>このフォルダにはまだ設定ファイルがありません: 読書中の本はありません。</translation>
    </message>
    <message>
        <source>The book is finished.</source>
        <translation>この本は読み終わっています。</translation>
    </message>
    <message>
        <source>There is no reading in the log yet, so no finish date.</source>
        <translation>まだ記録に読書がないため、読了日はわかりません。</translation>
    </message>
    <message>
        <source>It will be finished on %1,</source>
        <translation>読了は %1 の見込みです。</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分</translation>
    </message>
    <message>
        <source>Lines of %1 that are not rows (kept in the file, not counted): %2.</source>
        <translation>%1 のうち記録の行でない行 (ファイルには残し、数えません): %2 行。</translation>
    </message>
    <message>
        <source>Over the last %1 days: %2 pages, %3.</source>
        <translation>最近 %1 日間: %2 ページ、%3。</translation>
    </message>
    <message>
        <source>Bars of the pages read on each of the last %1 days, %2; pages in all: %3.</source>
        <translation>最近 %1 日間 (%2) の 1 日ごとに読んだページ数の棒グラフ。合計 %3 ページ。</translation>
    </message>
    <message>
        <source>Bars of the minutes read on each of the last %1 days, %2; time in all: %3.</source>
        <translation>最近 %1 日間 (%2) の 1 日ごとの読書時間 (分) の棒グラフ。合計 %3。</translation>
    </message>
    <message>
        <source>Days read in a row up to today: %1.</source>
        <translation>今日まで続けて読んだ日数: %1 日。</translation>
    </message>
    <message>
        <source>Days read in the last six weeks: %1.</source>
        <translation>最近 6 週間で読んだ日数: %1 日。</translation>
    </message>
    <message>
        <source>A calendar of the last six weeks, %1 to %2, the days read filled in; days read: %3.</source>
        <translation>最近 6 週間 (%1 から %2) のカレンダー。読んだ日が塗られています。読んだ日数: %3 日。</translation>
    </message>
    <message>
        <source>For each of the last sessions (%1), the interval set beside the pace kept: the time from its start to its last stop, pauses included, over the pages read.</source>
        <translation>最近の読書 (%1 回) ごとに、設定した間隔と実際のペース (開始から最後の停止までの時間を、休みも含めて読んだページ数で割ったもの) を並べた棒グラフ。</translation>
    </message>
    <message>
        <source>Page %1 of %2; pages left: %3.</source>
        <translation>%2 ページ中 %1 ページ目。残り %3 ページ。</translation>
    </message>
    <message>
        <source>The time they need at %1 s a page: %2.</source>
        <translation>1 ページ %1 秒で、残りにかかる時間: %2。</translation>
    </message>
    <message>
        <source>Nothing was read on the days the average is taken over, so no finish date.</source>
        <translation>平均をとる日々に読書がないため、読了日はわかりません。</translation>
    </message>
    <message>
        <source>reading %1 a day: the average reading time per day of the last %2 days, the days not read counted as none.</source>
        <translation>1 日 %1 読む計算です: 最近 %2 日間の 1 日あたりの平均読書時間 (読まなかった日は 0 として数えます)。</translation>
    </message>
    <message>
        <source>reading %1 a day: the average reading time per day since the log&apos;s first day, %2 days ago, the days not read counted as none.</source>
        <translation>1 日 %1 読む計算です: 記録の最初の日 (%2 日前) からの 1 日あたりの平均読書時間 (読まなかった日は 0 として数えます)。</translation>
    </message>
    <message>
        <source>F&amp;older:</source>
        <translation>フォルダ(&amp;O):</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>期間(&amp;W):</translation>
    </message>
    <message>
        <source>Clear the lo&amp;g</source>
        <translation>記録をすべて消去(&amp;G)</translation>
    </message>
    <message>
        <source>The log&apos;s f&amp;ile:</source>
        <translation>記録のファイル(&amp;I):</translation>
    </message>
    <message>
        <source>Op&amp;en its folder</source>
        <translation>フォルダを開く(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Keep a log of the readings (from the timer&apos;s next start on)</source>
        <translation>読書の記録をとる (次にタイマーを起動したときから)(&amp;K)</translation>
    </message>
    <message>
        <source>The switch cannot be kept in %1: %2</source>
        <translation>この設定を %1 に保存できません: %2</translation>
    </message>
    <message>
        <source>The timer cannot write this log: %1</source>
        <translation>タイマーはこの記録に書き込めません: %1</translation>
    </message>
    <message>
        <source>Minutes read</source>
        <translation>読書時間 (分)</translation>
    </message>
    <message>
        <source>Minutes with the pauses</source>
        <translation>休みを含む時間 (分)</translation>
    </message>
</context>
<context>
    <name>zorabo::LogTableModel</name>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>end page</source>
        <translation>最終ページ</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>interval changed</source>
        <translation>間隔の変更</translation>
    </message>
    <message>
        <source>recovered</source>
        <translation>復元</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>終わり</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>分</translation>
    </message>
    <message>
        <source>From page</source>
        <translation>開始ページ</translation>
    </message>
    <message>
        <source>To page</source>
        <translation>到達ページ</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>ページ</translation>
    </message>
    <message>
        <source>Interval (s)</source>
        <translation>間隔 (秒)</translation>
    </message>
    <message>
        <source>How it ended</source>
        <translation>終わり方</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>フォルダ</translation>
    </message>
</context>
</TS>
