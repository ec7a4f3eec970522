// Registry window: building the controls and the resize layout.

#include "registry/TFrm_Cad_Cla.h"

#include "widgets/PanelColor.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextToolBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Panel colours, given to colorFromBgr, so each value is in blue-green-red byte order.
constexpr qint32 kCorDados = 0xC0DCC0;
constexpr qint32 kCorHis = 0xA4A0A0;
constexpr qint32 kCorOk = 0x0000FF;
constexpr qint32 kCorNav = 0xF0CAA6;
constexpr qint32 kCorLista = 0x808000;

constexpr int kLarguraGrupo = 776; // GB_DE, GB_his, GB_C and GB_Conf
// Fixed heights of the data, confirmation and navigation panels, and of a field and of its
// caption.
constexpr int kAlturaDados = 217;
constexpr int kAlturaOk = 40;
constexpr int kAlturaNav = 54;
constexpr int kAlturaCampo = 22;
constexpr int kAlturaRotulo = 14;

// Creates a named child widget filled with a panel colour given in BGR.
QWidget* painel(QWidget* parent, const char* nome, qint32 cor)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(nome));
    setPanelColor(p, colorFromBgr(cor));
    return p;
}

// Creates a sunken panel frame that fills its own background, used for the counters and the case
// code.
QFrame* painelAfundado(QWidget* parent, const char* nome)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nome));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setAutoFillBackground(true);
    return f;
}

// Auto-default is off, so pressing Enter in a field does not press the button. A tooltip is set
// only when a hint is given.
QPushButton* botao(QWidget* parent, const char* nome, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// Uses an icon from the parent's style, at a fixed 26 by 26 to match the 26-pixel button height of
// the navigation row.
QToolButton* seta(QWidget* parent, const char* nome, QStyle::StandardPixmap icone, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setIcon(parent->style()->standardIcon(icone));
    b->setToolTip(hint);
    b->setFixedSize(26, 26);
    return b;
}

// A caption at an absolute position, 14 pixels high, so its control goes at y + kAlturaRotulo.
QLabel* rotulo(QWidget* parent, const QString& texto, int x, int y, int largura)
{
    auto* l = new QLabel(texto, parent);
    l->setGeometry(x, y, largura, kAlturaRotulo);
    return l;
}

// A line edit at an absolute position, limited to maximo characters.
QLineEdit* edit(QWidget* parent, const char* nome, int maximo, int x, int y, int largura)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    e->setGeometry(x, y, largura, kAlturaCampo);
    return e;
}

// Names and places a control that was built elsewhere, at the height of a field.
template <typename W> W* posiciona(W* w, const char* nome, int x, int y, int largura)
{
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(x, y, largura, kAlturaCampo);
    return w;
}

// A shortcut is set only when one is given.
QAction* item(QMenu* menu, const char* nome, const QString& caption, const QKeySequence& atalho = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(nome));
    if (!atalho.isEmpty())
        a->setShortcut(atalho);
    return a;
}

// Every grid built here is read-only and uses row colouring, which DataADireita draws with.
DBGrid* novaGrade(QWidget* parent, const char* nome)
{
    auto* g = new DBGrid(parent);
    g->setObjectName(QString::fromLatin1(nome));
    g->setReadOnly(true);
    g->setRowColouring(true);
    return g;
}

// Disabled controls of the data panel keep their normal colours, so that the
// case stays readable while browsing.
void leituraNormal(QWidget* w)
{
    // Copies the Active colours of four roles into the Disabled group. Set on the panel before its
    // children exist, these colours pass down to them.
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                                     QPalette::Base}) {
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    }
    w->setPalette(pal);
}

} // namespace

void TFrm_Cad_Cla::criaMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));

    // Each menu and item gets an object name equal to the field that holds it.
    Arquivo1 = MainMenu->addMenu(QStringLiteral("&Arquivo"));
    Arquivo1->setObjectName(QStringLiteral("Arquivo1"));
    Novo1 = item(Arquivo1, "Novo1", QStringLiteral("&Novo"), QKeySequence(QStringLiteral("Ctrl+N")));
    Abrir1 = item(Arquivo1, "Abrir1", QStringLiteral("&Abrir..."), QKeySequence(QStringLiteral("Ctrl+O")));
    Savar1 = item(Arquivo1, "Savar1", QStringLiteral("&Savar"), QKeySequence(QStringLiteral("Ctrl+S")));
    SavarComo1 = item(Arquivo1, "SavarComo1", QStringLiteral("Savar &Como..."));
    Arquivo1->addSeparator();
    ImprimirPasta1 = item(Arquivo1, "ImprimirPasta1", QStringLiteral("Imprimir &Pasta"),
                          QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    ImprimirHistrico1 = item(Arquivo1, "ImprimirHistrico1", QStringLiteral("&Imprimir Histórico"),
                             QKeySequence(QStringLiteral("Ctrl+P")));
    ImprimirEtiqueta1 = item(Arquivo1, "ImprimirEtiqueta1", QStringLiteral("Imprimir &Etiqueta"));
    Arquivo1->addSeparator();
    Sair1 = item(Arquivo1, "Sair1", QStringLiteral("Sa&ir"), QKeySequence(QStringLiteral("Alt+X")));

    Editar1 = MainMenu->addMenu(QStringLiteral("&Editar"));
    Editar1->setObjectName(QStringLiteral("Editar1"));
    Desfazer1 = item(Editar1, "Desfazer1", QStringLiteral("&Desfazer"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Editar1->addSeparator();
    Recortar1 = item(Editar1, "Recortar1", QStringLiteral("Recor&tar"), QKeySequence(QStringLiteral("Ctrl+X")));
    Copiar1 = item(Editar1, "Copiar1", QStringLiteral("&Copiar"), QKeySequence(QStringLiteral("Ctrl+C")));
    Colar1 = item(Editar1, "Colar1", QStringLiteral("Cola&r"), QKeySequence(QStringLiteral("Ctrl+V")));
    Editar1->addSeparator();
    Fontes1 = item(Editar1, "Fontes1", QStringLiteral("&Fontes..."));

    Linguagem1 = MainMenu->addMenu(QStringLiteral("&Linguagem"));
    Linguagem1->setObjectName(QStringLiteral("Linguagem1"));
    English1 = item(Linguagem1, "English1", QStringLiteral("&English"));
    French1 = item(Linguagem1, "French1", QStringLiteral("&French"));
    German1 = item(Linguagem1, "German1", QStringLiteral("&German"));

    Correes1 = MainMenu->addMenu(QStringLiteral("Correções"));
    Correes1->setObjectName(QStringLiteral("Correes1"));
    UlvexCodCid1 = item(Correes1, "UlvexCodCid1", QStringLiteral("Ulvex CodCid"));

    Ajuda1 = MainMenu->addMenu(QStringLiteral("A&juda"));
    Ajuda1->setObjectName(QStringLiteral("Ajuda1"));
    Sobre1 = item(Ajuda1, "Sobre1", QStringLiteral("S&obre..."));

    // "Savar Como..." has no action; "Novo" waits for a case being entered or changed.
    SavarComo1->setEnabled(false);
    Novo1->setEnabled(false);
}

void TFrm_Cad_Cla::criaPaginaCadastro()
{
    // Stacks the data, history, confirmation and navigation panels and the status bar, with no
    // margins or spacing.
    auto* layout = new QVBoxLayout(PagDados);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Data panel with the case.
    Painel_Dados = painel(PagDados, "Painel_Dados", kCorDados);
    // A fixed height; only the history panel grows with the window.
    Painel_Dados->setFixedHeight(kAlturaDados);
    leituraNormal(Painel_Dados);
    GB_DE = new QGroupBox(QStringLiteral("Dados da Emissora."), Painel_Dados);
    GB_DE->setObjectName(QStringLiteral("GB_DE"));
    // The group box is 4 pixels shorter than the panel, 2 pixels from its top.
    GB_DE->setGeometry(0, 2, kLarguraGrupo, kAlturaDados - 4);

    // Five rows, a caption above each control.
    const int r1 = 16, r2 = 54, r3 = 92, r4 = 130, r5 = 168;
    const int c = kAlturaRotulo; // control below its caption

    rotulo(GB_DE, QStringLiteral("Nome da Emissora:"), 8, r1, 280);
    E_Nome = edit(GB_DE, "E_Nome", 255, 8, r1 + c, 280);
    rotulo(GB_DE, QStringLiteral("Frequência:"), 296, r1, 76);
    E_Freq = edit(GB_DE, "E_Freq", 5, 296, r1 + c, 64);
    rotulo(GB_DE, QStringLiteral("Canal:"), 376, r1, 50);
    E_Canal = edit(GB_DE, "E_Canal", 5, 376, r1 + c, 50);
    rotulo(GB_DE, QStringLiteral("Potencia:"), 434, r1, 60);
    E_Pot = edit(GB_DE, "E_Pot", 50, 434, r1 + c, 58);
    LWatts = new QLabel(QStringLiteral("Watts"), GB_DE);
    LWatts->setObjectName(QStringLiteral("LWatts"));
    LWatts->setFrameShape(QFrame::Panel);
    LWatts->setFrameShadow(QFrame::Sunken);
    LWatts->setAlignment(Qt::AlignCenter);
    // Sits right of E_Pot, on the same line as the field.
    LWatts->setGeometry(496, r1 + c, 46, kAlturaCampo);

    rotulo(GB_DE, QStringLiteral("Endereço:"), 8, r2, 280);
    E_End = edit(GB_DE, "E_End", 255, 8, r2 + c, 280);
    rotulo(GB_DE, QStringLiteral("Bairro:"), 296, r2, 246);
    E_Bairro = edit(GB_DE, "E_Bairro", 255, 296, r2 + c, 246);

    rotulo(GB_DE, QStringLiteral("Cidade:"), 8, r3, 240);
    // DBL_Cid and E_Cid share one rectangle.
    DBL_Cid = posiciona(new DBLookupComboBox(GB_DE), "DBL_Cid", 8, r3 + c, 240);
    DBL_Cid->setMaxVisibleItems(20);
    E_Cid = posiciona(new QComboBox(GB_DE), "E_Cid", 8, r3 + c, 240);
    E_Cid->setEditable(true);
    rotulo(GB_DE, QStringLiteral("Cep:"), 256, r3, 96);
    E_Cep = edit(GB_DE, "E_Cep", 15, 256, r3 + c, 96);
    rotulo(GB_DE, QStringLiteral("Fone:"), 360, r3, 120);
    E_Fone = edit(GB_DE, "E_Fone", 25, 360, r3 + c, 120);
    rotulo(GB_DE, QStringLiteral("Localização"), 488, r3, 104);
    tip = posiciona(new QComboBox(GB_DE), "tip", 488, r3 + c, 104);
    tip->addItems({QStringLiteral("Residencial"), QStringLiteral("Comercial"), QStringLiteral("Igreja"),
                   QStringLiteral("Indefinido")});

    // The case's code and folder number.
    Panel6 = painelAfundado(GB_DE, "Panel6");
    // Spans from just below the first caption to the bottom of the third row's field: 92 + 14 + 22
    // - 16 - 2 gives a height of 110.
    Panel6->setGeometry(600, r1 + 2, 168, r3 + c + kAlturaCampo - r1 - 2);
    {
        auto* codigo = new QLabel(QStringLiteral("Código:"), Panel6);
        codigo->setGeometry(8, 8, 60, 16);
        L_Cod = new QLabel(Panel6);
        L_Cod->setObjectName(QStringLiteral("L_Cod"));
        L_Cod->setGeometry(70, 8, 90, 16);
        auto* pasta = new QLabel(QStringLiteral("Pasta:"), Panel6);
        pasta->setGeometry(8, 34, 60, 16);
        L_pasta = new QLabel(Panel6);
        L_pasta->setObjectName(QStringLiteral("L_pasta"));
        QFont f = L_pasta->font();
        f.setBold(true);
        f.setPixelSize(16);
        L_pasta->setFont(f);
        // The folder number sits under its caption in a larger bold font, centred across the
        // panel.
        L_pasta->setGeometry(8, 54, 152, 24);
        L_pasta->setAlignment(Qt::AlignCenter);
    }

    rotulo(GB_DE, QStringLiteral("Data de Abertura:"), 8, r4, 110);
    Dt_Ini = posiciona(new QDateEdit(GB_DE), "Dt_Ini", 8, r4 + c, 108);
    rotulo(GB_DE, QStringLiteral("Data da Vistoria Prévia:"), 124, r4, 156);
    Dt_Vis = posiciona(new QDateEdit(GB_DE), "Dt_Vis", 124, r4 + c, 130);
    for (QDateEdit* d : {Dt_Ini, Dt_Vis}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // The earliest date stands for "no date" and shows blank.
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(QDate::currentDate());
    }
    rotulo(GB_DE, QStringLiteral("Critérios"), 286, r4, 306);
    CBcrit = posiciona(new QComboBox(GB_DE), "CBcrit", 286, r4 + c, 306);
    rotulo(GB_DE, QStringLiteral("Situação:"), 600, r4, 120);
    Sit = posiciona(new QComboBox(GB_DE), "Sit", 600, r4 + c, 120);
    Sit->addItems({QStringLiteral("Ativada"), QStringLiteral("Fora do Ar"), QStringLiteral("Desativada")});

    rotulo(GB_DE, QStringLiteral("Lacre:"), 8, r5, 108);
    E_Lacre = edit(GB_DE, "E_Lacre", 255, 8, r5 + c, 108);
    rotulo(GB_DE, QStringLiteral("Fabricante:"), 124, r5, 220);
    // DBLFab and E_Fab share one rectangle, as the city controls do.
    DBLFab = posiciona(new DBLookupComboBox(GB_DE), "DBLFab", 124, r5 + c, 220);
    DBLFab->setMaxVisibleItems(20);
    E_Fab = edit(GB_DE, "E_Fab", 100, 124, r5 + c, 220);
    rotulo(GB_DE, QStringLiteral("Movinentado para:"), 352, r5, 240);
    E_Mov = edit(GB_DE, "E_Mov", 30, 352, r5 + c, 240);
    Lac = posiciona(new QCheckBox(QStringLiteral("Lacrada"), GB_DE), "Lac", 600, r5 + c, 70);
    AJ = posiciona(new QCheckBox(QStringLiteral("Ação Judicial:"), GB_DE), "AJ", 670, r5 + c, 102);
    AJ->setLayoutDirection(Qt::RightToLeft); // caption at the left of its box

    // Tab order of the case.
    QWidget* ordem[] = {E_Nome, E_Freq, E_Canal, E_Pot,  E_End, E_Bairro, DBL_Cid, E_Cid,
                        E_Cep,  E_Fone, tip,     Dt_Ini, Dt_Vis, CBcrit,  Sit,     E_Lacre,
                        DBLFab, E_Fab,  E_Mov,   Lac,    AJ};
    // Chains each control to the next, in the order of the array.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    layout->addWidget(Painel_Dados);

    // History panel.
    Painel_His = painel(PagDados, "Painel_His", kCorHis);
    GB_his = new QGroupBox(QStringLiteral("Histórico"), Painel_His);
    GB_his->setObjectName(QStringLiteral("GB_his"));
    auto* hisLayout = new QVBoxLayout(GB_his);
    hisLayout->setContentsMargins(6, 4, 6, 6);
    hisLayout->setSpacing(0);
    StandardToolBar = new RichTextToolBar(GB_his);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->addStandardTools();
    Ruler = new RichTextRuler(GB_his);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setRounding(RichTextRuler::Rounding::Round);
    MHis = new RichTextEdit(GB_his);
    MHis->setObjectName(QStringLiteral("MHis"));
    MHis->setTabChangesFocus(false);
    MHis->setAcceptRichText(true);
    MHis->document()->setDocumentMargin(6);
    // Text without attributes of its own: MS Sans Serif at the size of the system's font.
    const QFont sistema = QApplication::font();
    // A font sized in pixels is converted at 96 dpi. For example, 13 px gives qRound(9.75), which
    // is 10 points, and the result is never below 1.
    const int pontos = sistema.pointSize() > 0 ? sistema.pointSize()
                                               : qMax(1, qRound(sistema.pixelSize() * 72.0 / 96.0));
    MHis->setDefaultAttributes(QStringLiteral("MS Sans Serif"), pontos);
    // A scroll bar always there: histories of every length keep the same layout.
    MHis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    hisLayout->addWidget(StandardToolBar);
    hisLayout->addWidget(Ruler);
    hisLayout->addWidget(MHis);
    // The toolbar gets the application's dialogs and the editor it acts on; the ruler follows the
    // same editor.
    StandardToolBar->setDialogs(&m_ctx.dialogs());
    StandardToolBar->setEditor(MHis);
    Ruler->setEditor(MHis);
    // Tab continues from the last case field into the history text.
    setTabOrder(AJ, MHis);
    // Stretch factor 1: the history panel takes all height the fixed panels leave.
    layout->addWidget(Painel_His, 1);

    // Confirmation panel.
    Painel_OK = painel(PagDados, "Painel_OK", kCorOk);
    Painel_OK->setFixedHeight(kAlturaOk);
    GB_Conf = new QGroupBox(QStringLiteral("Confirmação"), Painel_OK);
    GB_Conf->setObjectName(QStringLiteral("GB_Conf"));
    GB_Conf->setGeometry(0, 0, kLarguraGrupo, kAlturaOk - 1);
    B_Conf = botao(GB_Conf, "B_Conf", QStringLiteral("Confirmar"));
    B_Cancel = botao(GB_Conf, "B_Cancel", QStringLiteral("Cancelar"));
    // Both buttons start at one place; posicionaConfirmacao spreads them across the group.
    for (QPushButton* b : {B_Conf, B_Cancel})
        b->setGeometry(0, 13, 90, 23);
    // The mode value is kept in the dynamic property "tag".
    B_Conf->setProperty("tag", int(Navegacao));
    layout->addWidget(Painel_OK);

    // Navigation panel.
    Painel_Nav = painel(PagDados, "Painel_Nav", kCorNav);
    Painel_Nav->setFixedHeight(kAlturaNav);
    GB_C = new QGroupBox(QStringLiteral("Controles"), Painel_Nav);
    GB_C->setObjectName(QStringLiteral("GB_C"));
    GB_C->setGeometry(0, 0, kLarguraGrupo, kAlturaNav - 2);
    auto* nav = new QHBoxLayout(GB_C);
    nav->setContentsMargins(8, 0, 8, 2);
    nav->setSpacing(2);
    // A sunken counter box at the left of the navigation row.
    PQuant = painelAfundado(GB_C, "PQuant");
    PQuant->setFixedSize(84, 26);
    auto* pq = new QHBoxLayout(PQuant);
    pq->setContentsMargins(2, 0, 2, 0);
    LReg = new QLabel(PQuant);
    LReg->setObjectName(QStringLiteral("LReg"));
    LReg->setAlignment(Qt::AlignCenter);
    pq->addWidget(LReg);
    nav->addWidget(PQuant);
    nav->addSpacing(4);
    SP_F = seta(GB_C, "SP_F", QStyle::SP_ArrowLeft, QStringLiteral("Movimenta-se para a Pasta anterior"));
    SP_P = seta(GB_C, "SP_P", QStyle::SP_MediaSkipBackward,
                QStringLiteral("Movimenta-se para a primeira Pasta"));
    SP_N = seta(GB_C, "SP_N", QStyle::SP_MediaSkipForward, QStringLiteral("Movimenta-se para última Pasta"));
    SP_L = seta(GB_C, "SP_L", QStyle::SP_ArrowRight, QStringLiteral("Movimenta-se para próxima Pasta"));
    for (QToolButton* b : {SP_F, SP_P, SP_N, SP_L})
        nav->addWidget(b);
    nav->addSpacing(4);
    B_Ins = botao(GB_C, "B_Ins", QStringLiteral("&Incluir"), QStringLiteral("Inclui uma nova Pasta"));
    B_Alt = botao(GB_C, "B_Alt", QStringLiteral("&Alterar"), QStringLiteral("Altera dados da Pasta Atual"));
    B_Loc = botao(GB_C, "B_Loc", QStringLiteral("&Localizar"),
                  QStringLiteral("Localiza todas as Pasta que tenham o texto digitado"));
    BtnLocPasta = botao(GB_C, "BtnLocPasta", QStringLiteral("Pasta"),
                        QStringLiteral("Localiza uma Pasta pelo Número no formato Pasta/Ano"));
    BtnFiltrar = botao(GB_C, "BtnFiltrar", QStringLiteral("Filtrar"), QStringLiteral("Pesquiza avançada"));
    B_Del = botao(GB_C, "B_Del", QStringLiteral("&Deletar"),
                  QStringLiteral("Deleta Pasta atual (Depende de Senha)"));
    BtnRefreh = botao(GB_C, "BtnRefreh", QStringLiteral("&Refreh"),
                      QStringLiteral("Mostra todas as Pasta sem filtro ou pesquisa"));
    B_sai = botao(GB_C, "B_sai", QStringLiteral("&Sair"));
    // Every caption is measured with a 14-pixel margin, then the result is clamped between 60 and
    // 74. If the widest caption measures 80, all buttons get 74.
    int largura = 0;
    for (QPushButton* b : {B_Ins, B_Alt, B_Loc, BtnLocPasta, BtnFiltrar, B_Del, BtnRefreh, B_sai})
        largura = qMax(largura, b->fontMetrics().horizontalAdvance(b->text()) + 14);
    largura = qBound(60, largura, 74);
    // One width for all; they give up some of it, never their captions, when
    // the counter needs room.
    for (QPushButton* b : {B_Ins, B_Alt, B_Loc, BtnLocPasta, BtnFiltrar, B_Del, BtnRefreh, B_sai}) {
        QString legenda = b->text();
        legenda.remove(QLatin1Char('&'));
        b->setFixedHeight(26);
        // The minimum is the caption without its '&' plus 10, never more than the shared width.
        b->setMinimumWidth(qMin(largura, b->fontMetrics().horizontalAdvance(legenda) + 10));
        b->setMaximumWidth(largura);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        nav->addWidget(b);
    }
    // The stretch keeps the buttons packed to the left.
    nav->addStretch();
    // BtnFiltrar starts with the value 1 in its "tag" property.
    BtnFiltrar->setProperty("tag", 1);
    layout->addWidget(Painel_Nav);

    // Status bar: three panels, 120, 60 (centred) and 50 wide.
    StatusBar = new QStatusBar(PagDados);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    const int larguras[3] = {120, 60, 50};
    // Only the middle panel is centred.
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFixedWidth(larguras[i]);
        StatusPanel[i]->setFrameShape(QFrame::Panel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
        if (i == 1)
            StatusPanel[i]->setAlignment(Qt::AlignCenter);
        StatusBar->addWidget(StatusPanel[i]);
    }
    layout->addWidget(StatusBar);
}

void TFrm_Cad_Cla::criaPaginaHistorico()
{
    auto* layout = new QVBoxLayout(Pag_His);
    layout->setContentsMargins(0, 0, 0, 0);
    PainelHis = painel(Pag_His, "PainelHis", kCorNav);
    layout->addWidget(PainelHis);

    LNome = new QLabel(PainelHis);
    LNome->setObjectName(QStringLiteral("LNome"));
    QFont f = LNome->font();
    f.setBold(true);
    f.setPixelSize(16);
    LNome->setFont(f);
    QPalette pal = LNome->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    LNome->setPalette(pal);
    // The case title runs along the top of the page, above the group boxes placed at y 32 by
    // ajustaLayout.
    LNome->setGeometry(8, 4, 760, 24);

    GBFinal = new QGroupBox(QStringLiteral("Fiscalização"), PainelHis);
    GBFinal->setObjectName(QStringLiteral("GBFinal"));
    GBOficio = new QGroupBox(QStringLiteral("Ofícios"), PainelHis);
    GBOficio->setObjectName(QStringLiteral("GBOficio"));
    GBVistoria = new QGroupBox(QStringLiteral("Vistorías Prévias"), PainelHis);
    GBVistoria->setObjectName(QStringLiteral("GBVistoria"));
    // Their widths follow the grids' columns (instalaGrades).
    for (QGroupBox* gb : {GBFinal, GBOficio, GBVistoria})
        gb->resize(260, 400);

    {
        auto* g = new QGridLayout(GBFinal);
        g->setContentsMargins(6, 6, 6, 6);
        g->setVerticalSpacing(2);
        g->addWidget(new QLabel(QStringLiteral("Data"), GBFinal), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Resultado"), GBFinal), 0, 1);
        // The date column of the caption row is held to at least 76 pixels, the width the
        // inspections grid asks for its date column.
        g->setColumnMinimumWidth(0, 76);
        g->setColumnStretch(1, 1);
        DBFiscal = novaGrade(GBFinal, "DBFiscal");
        QPalette p = DBFiscal->palette();
        // The inspections grid uses the application's light colour as its background.
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Light));
        DBFiscal->setPalette(p);
        g->addWidget(DBFiscal, 1, 0, 1, 2);
    }
    {
        auto* g = new QGridLayout(GBOficio);
        g->setContentsMargins(6, 6, 6, 6);
        g->setSpacing(4);
        DBNovaD = novaGrade(GBOficio, "DBNovaD");
        DBODPF = novaGrade(GBOficio, "DBODPF");
        DBOEmissora = novaGrade(GBOficio, "DBOEmissora");
        DBOreclama = novaGrade(GBOficio, "DBOreclama");
        DBRepresenta = novaGrade(GBOficio, "DBRepresenta");
        // The complaints grid spans both columns. The three rows share height 4 : 3 : 3.
        g->addWidget(DBNovaD, 0, 0, 1, 2);
        g->addWidget(DBODPF, 1, 0);
        g->addWidget(DBOEmissora, 1, 1);
        g->addWidget(DBOreclama, 2, 0);
        g->addWidget(DBRepresenta, 2, 1);
        g->setRowStretch(0, 4);
        g->setRowStretch(1, 3);
        g->setRowStretch(2, 3);
    }
    {
        auto* g = new QVBoxLayout(GBVistoria);
        g->setContentsMargins(6, 6, 6, 6);
        DBVistoPrevia = novaGrade(GBVistoria, "DBVistoPrevia");
        g->addWidget(DBVistoPrevia);
    }

    // One popup for all seven grids; instalaGrades opens it on the grid that asked and connects
    // its two actions.
    Menudata = new QMenu(this);
    Menudata->setObjectName(QStringLiteral("Menudata"));
    InserirData1 = Menudata->addAction(QStringLiteral("Inserir Data"));
    InserirData1->setObjectName(QStringLiteral("InserirData1"));
    AlterarData1 = Menudata->addAction(QStringLiteral("Alterar Data"));
    AlterarData1->setObjectName(QStringLiteral("AlterarData1"));
    // The window filters the panel's events, like those of the grids and of Painel_Pesq.
    PainelHis->installEventFilter(this);
}

void TFrm_Cad_Cla::criaPaginaLista()
{
    auto* layout = new QVBoxLayout(Pag_LG);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The general list fills the page above a fixed 34-pixel counter bar.
    LGeral = novaGrade(Pag_LG, "LGeral");
    layout->addWidget(LGeral, 1);
    Panel8 = painel(Pag_LG, "Panel8", kCorLista);
    Panel8->setFixedHeight(34);
    auto* h = new QHBoxLayout(Panel8);
    h->setContentsMargins(6, 4, 6, 4);
    PQuant1 = painelAfundado(Panel8, "PQuant1");
    PQuant1->setFixedSize(110, 24);
    auto* pq = new QHBoxLayout(PQuant1);
    pq->setContentsMargins(2, 0, 2, 0);
    LRegLG = new QLabel(PQuant1);
    LRegLG->setObjectName(QStringLiteral("LRegLG"));
    LRegLG->setAlignment(Qt::AlignCenter);
    pq->addWidget(LRegLG);
    h->addWidget(PQuant1);
    h->addStretch();
    layout->addWidget(Panel8);
}

void TFrm_Cad_Cla::criaPaginaPesquisa()
{
    auto* layout = new QVBoxLayout(PagPesquisa);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    P_Loc = new QWidget(PagPesquisa);
    P_Loc->setObjectName(QStringLiteral("P_Loc"));
    auto* pl = new QVBoxLayout(P_Loc);
    pl->setContentsMargins(0, 0, 0, 0);
    DBLoc = novaGrade(P_Loc, "DBLoc");
    pl->addWidget(DBLoc);
    layout->addWidget(P_Loc, 1);
    // Keeps the bottom panel at the bottom while the result is hidden.
    layout->addStretch();

    Painel_Pesq = painel(PagPesquisa, "Painel_Pesq", kCorLista);
    Painel_Pesq->setFixedHeight(34);
    PQuant2 = painelAfundado(Painel_Pesq, "PQuant2");
    // The counter is placed absolutely; BtnFechar's x position is set on each layout pass by
    // ajustaLayout.
    PQuant2->setGeometry(6, 5, 110, 24);
    auto* pq = new QHBoxLayout(PQuant2);
    pq->setContentsMargins(2, 0, 2, 0);
    LReg_p = new QLabel(PQuant2);
    LReg_p->setObjectName(QStringLiteral("LReg_p"));
    LReg_p->setAlignment(Qt::AlignCenter);
    pq->addWidget(LReg_p);
    BtnFechar = botao(Painel_Pesq, "BtnFechar", QStringLiteral("Fechar"));
    BtnFechar->setGeometry(0, 5, 90, 24);
    Painel_Pesq->installEventFilter(this);
    layout->addWidget(Painel_Pesq);
}

void TFrm_Cad_Cla::criaPaginaFiscalizadas()
{
    auto* layout = new QVBoxLayout(H_Fiscalizada);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid fills the page above a fixed 30-pixel panel.
    DBGrid2 = novaGrade(H_Fiscalizada, "DBGrid2");
    layout->addWidget(DBGrid2, 1);
    Panel2 = painel(H_Fiscalizada, "Panel2", kCorLista);
    Panel2->setFixedHeight(30);
    layout->addWidget(Panel2);
}

// Places each button's centre at a third and at two thirds of the group box. With a width of 776,
// terco is 259, so a 90-pixel B_Conf moves to x 214 and B_Cancel to x 473.
void TFrm_Cad_Cla::posicionaConfirmacao()
{
    // B_Conf at a third of the group, B_Cancel at two thirds.
    const int terco = qRound(GB_Conf->width() / 3.0);
    B_Conf->move(terco - qRound(B_Conf->width() / 2.0), B_Conf->y());
    B_Cancel->move(2 * terco - qRound(B_Cancel->width() / 2.0), B_Cancel->y());
}

void TFrm_Cad_Cla::ajustaLayout()
{
    // The four group boxes of the page "Cadastro" share one left position.
    const int esquerda = (Painel_Dados->width() - GB_DE->width()) / 2;
    for (QGroupBox* gb : {GB_DE, GB_C, GB_his, GB_Conf})
        gb->move(esquerda, gb->y());
    // The history box fills its panel's height less 4 pixels, and never goes below 40.
    GB_his->setGeometry(esquerda, 2, GB_DE->width(), qMax(40, Painel_His->height() - 4));
    // Centres the "Fechar" button in its panel.
    BtnFechar->move(Painel_Pesq->width() / 2 - BtnFechar->width() / 2, BtnFechar->y());

    // Page "Histórico": the three group boxes side by side, centred.
    const int soma = GBFinal->width() + GBOficio->width() + GBVistoria->width();
    // The page's height below the title row, never less than 80.
    const int altura = qMax(80, PainelHis->height() - 36);
    // The x position goes negative when the page is narrower than the three boxes, and the left
    // box is then cut off.
    int x = (PainelHis->width() - soma) / 2;
    for (QGroupBox* gb : {GBFinal, GBOficio, GBVistoria}) {
        gb->setGeometry(x, 32, gb->width(), altura);
        x += gb->width();
    }
}

} // namespace ulvex
