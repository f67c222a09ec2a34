// The welcome panel: title, text and "Get Started", centred, with gaps that follow the layout.
#include "shell/panels/panelwelcome.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <cmath>

#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/widgets/focusgrid.h"

CPanelWelcome::CPanelWelcome(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp)
{
    m_sType = QStringLiteral("PanelWelcome");
    setProperty("type", m_sType);
    const int nSpacing = GetSpacing(pApp->GetScale(), pApp->BIsSmallLayout());

    auto *pTitle = new QLabel(tr("Welcome to Kelvo Link"));
    pTitle->setProperty("type", "PanelWelcomeTitle");
    auto *pText = new QLabel(tr("Stream games from your computer with Kelvo."));
    pText->setProperty("type", "PanelWelcomeText");
    pText->setAlignment(Qt::AlignCenter);
    pText->setWordWrap(true);
    m_pButton = new CPushButton(tr("Get Started"));
    m_pButton->setObjectName(QStringLiteral("GetStartedButton"));
    m_pButton->setProperty("type", "PanelWelcomeButton");
    connect(m_pButton, &QPushButton::released, this, &CPanelWelcome::OnGetStartedClicked);

    auto *pInner = new QWidget();
    auto *pLayout = new CMarginlessVBoxLayout(pInner);
    pLayout->addStretch(1);
    pLayout->addSpacing(nSpacing);
    pLayout->addWidget(new CWidgetCenterHorizontal(pTitle));
    pLayout->addSpacing(nSpacing);
    pLayout->addWidget(pText);
    pLayout->addSpacing(nSpacing);
    pLayout->addWidget(new CWidgetCenterHorizontal(m_pButton));
    pLayout->addStretch(1);

    auto *pGrid = new CFocusGrid();
    pGrid->AddRow(m_pButton);
    SetContent(new CWidgetCenterHorizontal(pInner), pGrid);
    SetSelection(m_pButton);
}

bool CPanelWelcome::BShouldShow() { return BShouldShowWelcomePanel(); }

int CPanelWelcome::GetSpacing(float flScale, bool bSmallLayout)
{
    return (int)std::floor(flScale * (float)(bSmallLayout ? k_nSmallLayoutSpacing : k_nNormalLayoutSpacing));
}

void CPanelWelcome::OnActionCancel()
{
    CShellSystem *pSystem = m_pShellApp->GetShellSystem();
    if (pSystem && (pSystem->BIsTV() || pSystem->BIsDesktop()))
        QCoreApplication::quit();
}

void CPanelWelcome::OnGetStartedClicked()
{
    (void)BSetShellSetting(k_EShellSettingWelcomeShown, true);
    m_pShellApp->AdvancePanel();
}

int GetSelectedItemRow(QAbstractItemView *pView)
{
    if (!pView || !pView->selectionModel())
        return -1;
    for (const QModelIndex &index : pView->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            return index.row();
    }
    return -1;
}

void SelectItemRow(QAbstractItemView *pView, int nRow)
{
    if (!pView || !pView->model() || !pView->selectionModel())
        return;
    QModelIndex index = pView->model()->index(nRow, 0, pView->rootIndex());
    const auto eFlags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    pView->selectionModel()->select(index, eFlags);
    pView->selectionModel()->setCurrentIndex(index, eFlags);
    pView->scrollTo(index, QAbstractItemView::EnsureVisible);
}
