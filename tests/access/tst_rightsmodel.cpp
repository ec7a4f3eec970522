/*
 * Tests the rights model: the fixed table of extra rights per window, validation of sealed right
 * keys, merging of user and profile rights, and the RightsTree built from a menu or from the extra
 * rights. A right's key is the seal, under kKey, of the holder id followed by the right name, as
 * row() builds it. Tree tests set states with setInitialStates, then call click or setAll and
 * compare the states in node order, where 0 is blocked, 1 allowed and 2 held by profile.
 */
#include "access/core/RightsModel.h"
#include "access/core/RightsTree.h"
#include "access/core/Seal.h"

#include <QTest>

using namespace ulvex;

namespace {

constexpr quint16 kKey = 1979;

// For example, row(5, "A") keys the row with the seal of "5A". This is the same pairing that
// rightKeyValid checks.
RightRow row(int id, const QString& name)
{
    return {name, SealText(QString::number(id) + name, kKey)};
}

// A small menu: File > (Open, Recent > (One, Two)), a separator, Help > About.
QList<MenuItemDef> smallMenu()
{
    return {
        {"File1", "&File", ""},   {"Open1", "&Open", "File1"}, {"Recent1", "&Recent", "File1"},
        {"One1", "One", "Recent1"}, {"Two1", "Two", "Recent1"}, {"N1", "-", "File1"},
        {"Help1", "&Help", ""},   {"About1", "&About", "Help1"},
    };
}

// Collects the states in node order, which is the order the menuClick rows are written in.
QList<int> states(const RightsTree& tree)
{
    QList<int> out;
    for (const RightsTree::Node& n : tree.nodes())
        out.append(n.state);
    return out;
}

} // namespace

class TestRightsModel : public QObject {
    Q_OBJECT
private slots:
    void extraRightsPerWindow_data();
    void extraRightsPerWindow();
    void extraRightsSpotChecks();
    void windowNamesIgnoreCase();
    void keyValidation_data();
    void keyValidation();
    void computeRights_data();
    void computeRights();
    void enclosing();

    void menuTreeFromMenu();
    void menuClick_data();
    void menuClick();
    void controlTreeSortedUnderOneGroup();
    void controlClickToggles();
    void liberarBloquear();
    void initialStates();
};

void TestRightsModel::extraRightsPerWindow_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("items");
    // Expected number of extra rights per window, where an unknown window yields none.
    const QList<QPair<const char*, int>> windows = {
        {"Frm_Cad_Cla", 4},    {"Form_Cad_Pavd", 3},  {"Frm_Config", 6},     {"Frm_His_Data", 1},
        {"Frm_Xls", 1},        {"Form_Cad_Func", 3},  {"Form_Cad_Radar", 3}, {"Form_Atu", 1},
        {"Form_Cad_E2005", 3}, {"Form_Cad_E2006", 3}, {"Frm_Cad_Cid", 3},
        {"Form_Cad_Fiscalizada", 39}, {"FormPrin", 37}, {"NoSuchWindow", 0},
    };
    for (const auto& w : windows)
        QTest::newRow(w.first) << QString::fromLatin1(w.first) << w.second;
}

void TestRightsModel::extraRightsPerWindow()
{
    QFETCH(QString, form);
    QFETCH(int, items);
    QCOMPARE(extraRightNames(form).size(), items);
}

void TestRightsModel::extraRightsSpotChecks()
{
    // These checks pin the table's order: it starts with the B_Alt entry of Frm_Cad_Cla and ends
    // with ImPressos1.
    const QList<ExtraRightItem>& all = extraRights();
    QCOMPARE(all.first().formName, QStringLiteral("Frm_Cad_Cla"));
    QCOMPARE(all.first().compName, QStringLiteral("B_Alt"));
    QCOMPARE(all.first().caption, QStringLiteral("Alterar Cadastro de Clandestinas"));
    QCOMPARE(all.last().compName, QStringLiteral("ImPressos1"));
    QCOMPARE(all.last().caption, QStringLiteral("FormPrinMenu Im&Pressos"));
    // Captions are kept letter for letter, doubled blanks included.
    bool found = false;
    for (const ExtraRightItem& i : all) {
        if (i.formName == QLatin1String("Form_Cad_Fiscalizada") && i.compName == "Desativado1") {
            QCOMPARE(i.caption, QStringLiteral("Formunlario Fiscalizada Item de Menu  Desativado"));
            found = true;
        }
        // Every extra right carries an empty group name.
        QVERIFY(i.groupName.isEmpty());
    }
    QVERIFY(found);
    QCOMPARE(extraRightNames("Frm_Cad_Cid"),
             (QStringList{"B_Ins", "B_Alt", "B_Del"}));
}

void TestRightsModel::windowNamesIgnoreCase()
{
    QCOMPARE(extraRightNames("frm_cad_cid"), extraRightNames("Frm_Cad_Cid"));
    // All lower-case and all upper-case window names find the same entries as the mixed-case form.
    QCOMPARE(extraRightNames("FORMPRIN").size(), 37);
}

void TestRightsModel::keyValidation_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << 3 << "Cidades1" << SealText("3Cidades1", kKey) << true;
    // Each failing row changes one input: the holder id, the right name or the seal key, or gives
    // no seal at all. So a key is tied to all three.
    QTest::newRow("other holder's key") << 4 << "Cidades1" << SealText("3Cidades1", kKey) << false;
    QTest::newRow("other name") << 3 << "Geral1" << SealText("3Cidades1", kKey) << false;
    QTest::newRow("other seal key") << 3 << "Cidades1" << SealText("3Cidades1", 1980) << false;
    QTest::newRow("empty key") << 3 << "Cidades1" << QString() << false;
    QTest::newRow("plain text key") << 3 << "Cidades1" << "3Cidades1" << false;
}

void TestRightsModel::keyValidation()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(bool, valid);
    QCOMPARE(rightKeyValid(id, name, key, kKey), valid);
}

void TestRightsModel::computeRights_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<QList<RightRow>>("userRows");
    QTest::addColumn<int>("profileId");
    QTest::addColumn<QList<RightRow>>("profileRows");
    QTest::addColumn<QStringList>("granted");

    // Rows pass through validRights for the holder they claim before computeRights merges them.
    // The result must hold all three names, true only for the granted ones.
    QTest::newRow("no rows") << 5 << QList<RightRow>{} << 0 << QList<RightRow>{} << QStringList{};
    QTest::newRow("user right") << 5 << QList<RightRow>{row(5, "A")} << 0 << QList<RightRow>{}
                                << QStringList{"A"};
    QTest::newRow("profile only") << 5 << QList<RightRow>{} << 9 << QList<RightRow>{row(9, "B")}
                                  << QStringList{"B"};
    QTest::newRow("profile does not take away")
        << 5 << QList<RightRow>{row(5, "A")} << 9 << QList<RightRow>{row(9, "B")}
        << QStringList{"A", "B"};
    // With profile id 0 the profile rows go unused, even though their keys are valid for id 0.
    QTest::newRow("profile rows ignored without profile")
        << 5 << QList<RightRow>{} << 0 << QList<RightRow>{row(0, "B")} << QStringList{};
    // Row A is sealed for id 6 and row C holds the plain text "5C", so neither passes validation
    // for user 5.
    QTest::newRow("tampered key")
        << 5 << QList<RightRow>{{"A", SealText("6A", kKey)}, {"C", "5C"}} << 0
        << QList<RightRow>{} << QStringList{};
    // A row sealed for the user's id 5 fails when offered as a row of profile 9.
    QTest::newRow("profile row keyed for the user")
        << 5 << QList<RightRow>{} << 9 << QList<RightRow>{row(5, "B")} << QStringList{};
    // User id 0 grants nothing even with a key that matches id 0.
    QTest::newRow("nobody logged in") << 0 << QList<RightRow>{row(0, "A")} << 0
                                      << QList<RightRow>{} << QStringList{};
}

void TestRightsModel::computeRights()
{
    QFETCH(int, userId);
    QFETCH(QList<RightRow>, userRows);
    QFETCH(int, profileId);
    QFETCH(QList<RightRow>, profileRows);
    QFETCH(QStringList, granted);
    const QStringList names = {"A", "B", "C"};
    const QHash<QString, bool> result =
        ulvex::computeRights(names, userId, validRights(userId, userRows, kKey), profileId,
                             validRights(profileId, profileRows, kKey));
    QCOMPARE(result.size(), names.size());
    for (const QString& n : names)
        QCOMPARE(result.value(n), granted.contains(n));
}

void TestRightsModel::enclosing()
{
    // Enclosing items come back nearest first, Recent1 and then File1, and a top-level or unknown
    // item has none.
    QCOMPARE(enclosingItems(smallMenu(), "One1"), (QStringList{"Recent1", "File1"}));
    QCOMPARE(enclosingItems(smallMenu(), "File1"), QStringList{});
    QCOMPARE(enclosingItems(smallMenu(), "Unknown"), QStringList{});
}

void TestRightsModel::menuTreeFromMenu()
{
    const RightsTree tree = RightsTree::fromMenu(smallMenu());
    QCOMPARE(tree.size(), 7); // the separator is left out
    QCOMPARE(tree.node(0).text, QStringLiteral("File"));
    // Only two children, because the separator defined under File is not a child.
    QCOMPARE(tree.node(0).children.size(), 2);
    QCOMPARE(tree.node(tree.find("One1")).parent, tree.find("Recent1"));
    QCOMPARE(tree.find("N1"), -1);
    QCOMPARE(tree.node(tree.find("About1")).text, QStringLiteral("About"));
}

void TestRightsModel::menuClick_data()
{
    // Node order: File Open Recent One Two Help About
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QList<int>>("after");
    // Allowing a leaf also allows each ancestor up the chain: One, Recent and File become 1 while
    // the siblings stay 0.
    QTest::newRow("allow leaf allows the chain")
        << QList<int>{0, 0, 0, 0, 0, 0, 0} << "One1" << QList<int>{1, 0, 1, 1, 0, 0, 0};
    // The walk up stops at Recent, which is held by profile, so File stays 0.
    QTest::newRow("chain stops at a profile node")
        << QList<int>{0, 0, 2, 0, 0, 0, 0} << "One1" << QList<int>{0, 0, 2, 1, 0, 0, 0};
    // Blocking File sets its whole subtree to 0, including One, which was 2. The Help branch is
    // left as it was.
    QTest::newRow("block top blocks the subtree whatever the state")
        << QList<int>{1, 1, 1, 2, 1, 1, 1} << "File1" << QList<int>{0, 0, 0, 0, 0, 1, 1};
    QTest::newRow("block leaf only") << QList<int>{1, 1, 1, 1, 1, 0, 0} << "Two1"
                                     << QList<int>{1, 1, 1, 1, 0, 0, 0};
    // Clicking a node held by profile changes nothing.
    QTest::newRow("profile node unchanged") << QList<int>{1, 0, 2, 1, 0, 0, 0} << "Recent1"
                                            << QList<int>{1, 0, 2, 1, 0, 0, 0};
}

void TestRightsModel::menuClick()
{
    QFETCH(QList<int>, before);
    QFETCH(QString, clicked);
    QFETCH(QList<int>, after);
    RightsTree tree = RightsTree::fromMenu(smallMenu());
    QSet<QString> own;
    QSet<QString> profile;
    // Turns the before list into the own and profile sets. The test then checks that
    // setInitialStates reproduces the list before it clicks.
    for (int i = 0; i < tree.size(); ++i) {
        if (before[i] == 1)
            own.insert(tree.node(i).name);
        if (before[i] == 2)
            profile.insert(tree.node(i).name);
    }
    tree.setInitialStates(own, profile);
    QCOMPARE(states(tree), before);
    tree.click(tree.find(clicked));
    QCOMPARE(states(tree), after);
}

void TestRightsModel::controlTreeSortedUnderOneGroup()
{
    const RightsTree tree = RightsTree::fromExtraRights(extraRights());
    // One extra node, the group at index 0, has every extra right as a child.
    QCOMPARE(tree.size(), extraRights().size() + 1);
    const RightsTree::Node& group = tree.node(0);
    QVERIFY(group.group);
    QCOMPARE(group.name, QStringLiteral("Grupo"));
    QCOMPARE(group.text, QString());
    QCOMPARE(group.state, int(RightsTree::ByProfile));
    QCOMPARE(group.children.size(), extraRights().size());
    // The loop starts at 2 so the group at index 0 is left out of the case-folded order check;
    // node 1 is the first caption in that order.
    for (int i = 2; i < tree.size(); ++i)
        QVERIFY2(tree.node(i - 1).text.toCaseFolded() <= tree.node(i).text.toCaseFolded(),
                 qPrintable(tree.node(i).text));
    QCOMPARE(tree.node(1).text, QStringLiteral("Alterar Banco"));
    // The same component name on two windows gives two nodes.
    QVERIFY(tree.find("B_Ins", "Frm_Cad_Cid") != tree.find("B_Ins", "Form_Cad_Pavd"));
}

void TestRightsModel::controlClickToggles()
{
    RightsTree tree = RightsTree::fromExtraRights(extraRights());
    const int node = tree.find("B_Del", "Frm_Cad_Cid");
    // A control node toggles between 0 and 1 on each click, and clicking the group leaves it at 2.
    // A control held by profile stays at 2 when clicked.
    tree.click(node);
    QCOMPARE(tree.node(node).state, 1);
    tree.click(node);
    QCOMPARE(tree.node(node).state, 0);
    tree.click(0); // group
    QCOMPARE(tree.node(0).state, 2);
    tree.setInitialStates({}, {RightsTree::controlKey("Frm_Cad_Cid", "B_Del")});
    tree.click(node);
    QCOMPARE(tree.node(node).state, 2);
}

void TestRightsModel::liberarBloquear()
{
    RightsTree tree = RightsTree::fromMenu(smallMenu());
    tree.setInitialStates({"Open1"}, {"Help1"});
    // setAll moves every node except those held by profile: Help stays at 2. After blocking, no
    // node is reported as allowed.
    tree.setAll(RightsTree::Allowed);
    QCOMPARE(states(tree), (QList<int>{1, 1, 1, 1, 1, 2, 1}));
    tree.setAll(RightsTree::Blocked);
    QCOMPARE(states(tree), (QList<int>{0, 0, 0, 0, 0, 2, 0}));
    QVERIFY(tree.allowedNodes().isEmpty());

    RightsTree controls = RightsTree::fromExtraRights(extraRights());
    controls.setAll(RightsTree::Allowed);
    QCOMPARE(controls.node(0).state, 2); // the group keeps its picture
    // After allowing all, every control counts as allowed and the group, still at 2, does not.
    QCOMPARE(controls.allowedNodes().size(), extraRights().size());
}

void TestRightsModel::initialStates()
{
    RightsTree controls = RightsTree::fromExtraRights(extraRights());
    // The window part of controlKey matches regardless of case, so "frm_cad_cid" still sets the
    // node for Frm_Cad_Cid.
    controls.setInitialStates({RightsTree::controlKey("frm_cad_cid", "B_Ins")},
                              {RightsTree::controlKey("Frm_Cad_Cla", "B_Del")});
    QCOMPARE(controls.node(controls.find("B_Ins", "Frm_Cad_Cid")).state, 1);
    // The same component on another window keeps state 0.
    QCOMPARE(controls.node(controls.find("B_Ins", "Form_Cad_Pavd")).state, 0);
    QCOMPARE(controls.node(controls.find("B_Del", "Frm_Cad_Cla")).state, 2);
    const QList<int> allowed = controls.allowedNodes();
    QCOMPARE(allowed.size(), 1);
    QCOMPARE(controls.node(allowed.first()).formName, QStringLiteral("Frm_Cad_Cid"));
}

QTEST_APPLESS_MAIN(TestRightsModel)
#include "tst_rightsmodel.moc"
