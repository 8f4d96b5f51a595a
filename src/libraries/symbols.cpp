/*
 * Builds a table of symbols from literal strings and appends a chosen symbol to the current cell
 * of a project's grid. The table is one flat list of rows, each tagged with its subset number, so
 * picking a subset comes down to finding the first row with that tag. Appending checks session,
 * grid and cell in turn, then stores the new text by one of two routes chosen by the grid number;
 * the returned value tells the caller which check or store stopped it. Literals and titles are
 * tied together only by position, so both lists must keep the same order.
 */
#include "libraries/symbols.h"

#include <utility>

#include "platform/grid/grid_data.h"
#include "platform/ui/messages.h"
#include "project/project_session.h"
#include "sheet/cell_edit.h"
#include "sheet/detail_grids.h"
#include "sheet/grid_events.h"
#include "sheet/refresh_row.h"

namespace gj::libraries {

namespace {

// Length of a full row. The last row of a subset may be shorter, because a row never mixes two
// subsets.
constexpr int kPerRow = 15;

// Gives one string per code point. Going through UCS-4 keeps a character above U+FFFF whole, where
// stepping through QChars would split it into two surrogates.
QStringList fromtext(const char* utf8) {
    QStringList out;
    const QString t = QString::fromUtf8(utf8);
    for (const uint c : t.toUcs4()) {
        const char32_t ch = c;
        out << QString::fromUcs4(&ch, 1);
    }
    return out;
}

std::vector<SymbolRow> build() {
    // Characters the common CJK and Latin fonts draw (no private-use glyphs).
    const std::vector<QStringList> subsets = {
        // 0 轴线编号: circled numbers, plain and negative
        fromtext("①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮⑯⑰⑱⑲⑳❶❷❸❹❺❻❼❽❾❿➀➁➂➃➄➅➆➇➈➉➊➋➌➍➎➏➐➑➒➓"),
        // 1 字母编号: circled and bracketed letters
        fromtext("ⓐⓑⓒⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢⓣⓤⓥⓦⓧⓨⓩ⒜⒝⒞⒟⒠⒡⒢⒣⒤⒥⒦⒧⒨⒩⒪⒫⒬⒭⒮⒯⒰⒱⒲⒳⒴⒵"),
        // 2 拉丁语扩充A
        fromtext("ĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĲĳĴĵĶķĸĹĺĻ"
            "ļĽľĿŀŁłŃńŅņŇňŉŊŋŌōŎŏŐőŒœŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮůŰűŲųŴŵŶŷ"
            "ŸŹźŻżŽžſ"),
        // 3 拉丁语扩充B
        fromtext("ƀƁƂƃƄƅƆƇƈƉƊƋƌƍƎƏƐƑƒƓƔƕƖƗƘƙƚƛƜƝƞƟƠơƢƣƤƥƦƧƨƩƪƫƬƭƮƯưƱƲƳƴƵƶƷƸƹƺƻ"
            "ƼƽƾƿǀǁǂǃǄǅǆǇǈǉǊǋǌǍǎǏǐǑǒǓǔǕǖǗǘǙǚǛǜǝǞǟǠǡǢǣǤǥǦǧǨǩǪǫǬǭǮǯǰǱǲǳǴǵǶǷ"
            "ǸǹǺǻǼǽǾǿȀȁȂȃȄȅȆȇȈȉȊȋȌȍȎȏȐȑȒȓȔȕȖȗȘșȚțȜȝȞȟȠȡȢȣȤȥȦȧȨȩȪȫȬȭȮȯȰȱȲȳ"
            "ȴȵȶȷȸȹȺȻȼȽȾȿɀɁɂɃɄɅɆɇɈɉɊɋɌɍɎɏ"),
        // 4 国际音标扩充
        fromtext("ɐɑɒɓɔɕɖɗɘəɚɛɜɝɞɟɠɡɢɣɤɥɦɧɨɩɪɫɬɭɮɯɰɱɲɳɴɵɶɷɸɹɺɻɼɽɾɿʀʁʂʃʄʅʆʇʈʉʊʋ"
            "ʌʍʎʏʐʑʒʓʔʕʖʗʘʙʚʛʜʝʞʟʠʡʢʣʤʥʦʧʨʩʪʫʬʭʮʯ"),
        // 5 拉丁语-1
        fromtext("¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝ"
            "Þßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"),
        // 6 基本拉丁语: the signs estimators type most, then ASCII.
        fromtext("±×÷≈≠≤≥°′″℃‰§№※!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
        // 7 进格的修饰字符
        fromtext("ʰʱʲʳʴʵʶʷʸʹʺʻʼʽʾʿˀˁ˂˃˄˅ˆˇˈˉˊˋˌˍˎˏːˑ˒˓˔˕˖˗˘˙˚˛˜˝˞˟ˠˡˢˣˤ˥˦˧˨˩ˬ˭"
            "ˮ˯˰˳˷"),
        // 8 数字形式
        fromtext("⅐⅑⅒⅓⅔⅕⅖⅗⅘⅙⅚⅛⅜⅝⅞⅟ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅬⅭⅮⅯⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅺⅻⅼⅽⅾⅿↀↁↂↃↄↅ↉"),
        // 9 箭头
        fromtext("←↑→↓↔↕↖↗↘↙↚↛↜↝↞↟↠↡↢↣↤↥↦↧↨↩↪↫↬↭↮↯↰↱↲↳↴↵↶↷↸↹↺↻↼↽↾↿⇀⇁⇂⇃⇄⇅⇆⇇⇈⇉⇊⇋"
            "⇌⇍⇎⇏⇐⇑⇒⇓⇔⇕⇖⇗⇘⇙⇚⇛⇜⇝⇞⇟⇠⇡⇢⇣⇤⇥⇦⇧⇨⇩⇪⇫⇬⇭⇮⇯⇰⇱⇲⇳⇴⇵⇶⇷⇸⇹⇺⇻⇼⇽⇾⇿"),
        // 10 数学运算符
        fromtext("∀∁∂∃∄∅∆∇∈∉∊∋∌∍∎∏∐∑−∓∔∕∖∗∘∙√∛∜∝∞∟∠∡∢∣∤∥∦∧∨∩∪∫∬∭∮∯∰∱∲∳∴∵∶∷∸∹∺∻"
            "∼∽∾∿≀≁≂≃≄≅≆≇≈≉≊≋≌≍≎≏≐≑≒≓≔≕≖≗≘≙≚≛≜≝≞≟≠≡≢≣≤≥≦≧≨≩≪≫≬≭≮≯≰≱≲≳≴≵≶≷"
            "≸≹≺≻≼≽≾≿⊀⊁⊂⊃⊄⊅⊆⊇⊈⊉⊊⊋⊌⊍⊎⊏⊐⊑⊒⊓⊔⊕⊖⊗⊘⊙⊚⊛⊜⊝⊞⊟⊠⊡⊢⊣⊤⊥⊦⊧⊨⊩⊪⊫⊬⊭⊮⊯⊰⊱⊲⊳"
            "⊴⊵⊶⊷⊸⊹⊺⊻⊼⊽⊾⊿⋀⋁⋂⋃⋄⋅⋆⋇⋈⋉⋊⋋⋌⋍⋎⋏⋐⋑⋒⋓⋔⋕⋖⋗⋘⋙⋚⋛⋜⋝⋞⋟⋠⋡⋢⋣⋤⋥⋦⋧⋨⋩⋪⋫⋬⋭⋮⋯"
            "⋰⋱⋲⋳⋴⋵⋶⋷⋸⋹⋺⋻⋼⋽⋾⋿"),
        // 11 带括号字母数字
        fromtext("⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⑾⑿⒀⒁⒂⒃⒄⒅⒆⒇⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩㈱㈲㈹"),
        // 12 制表符
        fromtext("─━│┃┄┅┆┇┈┉┊┋┌┍┎┏┐┑┒┓└┕┖┗┘┙┚┛├┝┞┟┠┡┢┣┤┥┦┧┨┩┪┫┬┭┮┯┰┱┲┳┴┵┶┷┸┹┺┻"
            "┼┽┾┿╀╁╂╃╄╅╆╇╈╉╊╋╌╍╎╏═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬╭╮╯╰╱╲╳╴╵╶╷"
            "╸╹╺╻╼╽╾╿"),
        // 13 方块元素
        fromtext("▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐░▒▓▔▕▖▗▘▙▚▛▜▝▞▟"),
        // 14 几何图形符
        fromtext("■□▢▣▤▥▦▧▨▩▪▫▬▭▮▯▰▱▲△▴▵▶▷▸▹►▻▼▽▾▿◀◁◂◃◄◅◆◇◈◉◊○◌◍◎●◐◑◒◓◔◕◖◗◘◙◚◛"
            "◜◝◞◟◠◡◢◣◤◥◦◧◨◩◪◫◬◭◮◯◰◱◲◳◴◵◶◷◸◹◺◻◼◽◾◿"),
        // 15 示意符
        fromtext("☀☁☂☃☄★☆☇☈☉☊☋☌☍☎☏☐☑☒☓☔☕☖☗☘☙☚☛☜☝☞☟☠☡☢☣☤☥☦☧☨☩☪☫☬☭☮☯☰☱☲☳☴☵☶☷☸☹☺☻"
            "☼☽☾☿♀♁♂♃♄♅♆♇♈♉♊♋♌♍♎♏♐♑♒♓♔♕♖♗♘♙♚♛♜♝♞♟♠♡♢♣♤♥♦♧♨♩♪♫♬♭♮♯♰♱♲♳♴♵♶♷"
            "♸♹♺♻♼♽♾♿⚀⚁⚂⚃⚄⚅⚆⚇⚈⚉⚊⚋⚌⚍⚎⚏⚐⚑⚒⚓⚔⚕⚖⚗⚘⚙⚚⚛⚜⚞⚟⚠⚡⚢⚣⚤⚥⚦⚧⚨⚩⚪⚫⚬⚭⚮⚯⚰⚱⚲⚳⚴"
            "⚵⚶⚷⚸⛀⛁⛂⛃⛢"),
        // 16 CJK符号, with the unit signs of the CJK compatibility block
        fromtext("、。〃々〆〇〈〉《》「」『』【】〒〓〔〕〖〗〝〞〟〡〢〣〤〥〦〧〨〩㎎㎏㎐㎑㎒㎓㎔㎕㎖㎗㎘㎙㎚㎛㎜㎝㎞㎟㎠㎡㎢㎣㎤㎥㎦㎧"
            "㎨㎩㎪㎫㎬㎭㎮㎯㎰㎱㎲㎳㎴㎵㎶㎷㎸㎹㎺㎻㎼㎽㎾㎿㏀㏁㏂㏃㏄㏅㏆㏇㏈㏉㏊㏍㏎㏏㏐㏑㏒㏓㏕"),
        fromtext("零壹贰叁肆伍陆柒捌玖拾佰仟万亿"),  // 17 数字繁体
    };
    std::vector<SymbolRow> rows;
    // The position of a literal becomes its subset number, so inserting or moving one renumbers
    // those after it and needs the same change in symbolsubsets().
    for (size_t subset = 0; subset < subsets.size(); ++subset) {
        const QStringList& all = subsets[subset];
        // mid() stops at the end of the list, which makes the short last row: the 32 block
        // elements of subset 13 give rows of 15, 15 and 2, while the 15 numerals of subset 17 fill
        // exactly one.
        for (qsizetype i = 0; i < all.size(); i += kPerRow) rows.push_back({int(subset), all.mid(i, kPerRow)});
    }
    return rows;
}

}  // namespace

// The index in this list is the subset number that firstrowofsubset() expects; the digits inside
// the titles are only text and are not parsed here.
QStringList symbolsubsets() {
    return {QStringLiteral("0 轴线编号"),   QStringLiteral("1 字母编号"),   QStringLiteral("2 拉丁语扩充A"),
            QStringLiteral("3 拉丁语扩充B"), QStringLiteral("4 国际音标扩充"), QStringLiteral("5 拉丁语-1"),
            QStringLiteral("6 基本拉丁语"),  QStringLiteral("7 进格的修饰字符"), QStringLiteral("8 数字形式"),
            QStringLiteral("9 箭头"),        QStringLiteral("10 数学运算符"), QStringLiteral("11 带括号字母数字"),
            QStringLiteral("12 制表符"),     QStringLiteral("13 方块元素"),   QStringLiteral("14 几何图形符"),
            QStringLiteral("15 示意符"),     QStringLiteral("16 CJK符号"),    QStringLiteral("17 数字繁体")};
}

// Built on the first call and kept until the program ends, so callers may hold the reference and
// row indexes stay valid.
const std::vector<SymbolRow>& symbolrows() {
    static const std::vector<SymbolRow> rows = build();
    return rows;
}

int firstrowofsubset(int subset) {
    const auto& rows = symbolrows();
    // Rows stand in ascending subset order, so the first match is the top row of the subset. A
    // number outside 0 to 17 matches nothing and falls through to -1.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].subset == subset) return int(i);
    return -1;
}

SymbolWrite appendsymbol(project::ProjectSession* s, const QString& symbol) {
    // A session whose database is missing or closed counts as no project, so nothing below works
    // without an open database.
    if (!s || !s->projectdb || !s->projectdb->isOpen()) return SymbolWrite::NoProject;
    grid::GridData* g = s->window.mstj(s->curgrid);
    if (!g) return SymbolWrite::NoProject;
    const int row = g->currentRow(), col = g->currentCol();
    // Header cells are ruled out first, so celleditable() is asked only about cells past the fixed
    // rows and columns.
    if (row < g->fixedRows() || col < g->fixedCols() || !sheet::celleditable(*s, s->curgrid, row, col))
        return SymbolWrite::NotEditable;
    // The symbol goes to the end of the cell's text, not to a caret position, and both routes
    // store the whole new text.
    const QString text = g->text(row, col) + symbol;
    if (s->curgrid == 1 || s->curgrid == 10) {
        // Tested after celleditable(), so a column beyond 6 that is also not editable reports
        // NotEditable instead.
        if (col > 6) return SymbolWrite::BeyondText;
        // The edit is stored by row id, not by grid position; a row that yields no id has nothing
        // to store to.
        const auto id = sheet::gridrowid(*g, row);
        if (!id) return SymbolWrite::NotEditable;
        try {
            if (!sheet::applycelledit(*s, *g, s->curgrid, *id, col, text)) return SymbolWrite::NotEditable;
        } catch (const db::DbError& e) {
            ui::tellfailure(e, QStringLiteral("修改未能保存，已恢复原值：") + g->text(row, col) + QLatin1Char('\n'));
            return SymbolWrite::NotEditable;
        }
        // The grid text is set here only after the store succeeded. On a refusal or a DbError this
        // line is not reached, which is why the failure message can quote the cell's text as the
        // old value.
        g->setText(row, col, text);
        return SymbolWrite::Written;
    }
    const sheet::AuxCellResult r = sheet::saveauxcell(*s, *g, s->curgrid, QString(), QString(), -1, QVariant(col), text);
    if (!r.stored()) {
        // A refusal without a message stays silent; the caller learns of it only through the
        // result.
        if (!r.message.isEmpty()) ui::tell(r.message, ui::Style::Exclamation);
        return SymbolWrite::NotEditable;
    }
    return SymbolWrite::Written;
}

}  // namespace gj::libraries
