// CSettingsOptionWidget: one multiple-choice setting shown as its current option's text between
// a left and a right arrow. The arrows (clicked, or driven by the panel from the d-pad) cycle
// through the options with wrap-around and report the chosen value with the setting's name.
//
// GUI thread only.
#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

class QLabel;
class CTransparentButton;

class CSettingsOptionWidget : public QFrame
{
    Q_OBJECT

public:
    CSettingsOptionWidget(const QString &sName, QWidget *pParent = nullptr);

    // Appends an option and shows the arrows once there are two or more.
    void AddOption(const QString &sValue, const QString &sText);
    // The value to show; an unknown value leaves the label empty. Emits nothing.
    void SetValue(const QString &sValue);
    void SetOptionText(const QString &sValue, const QString &sText);

    const QString &Name() const { return m_sName; }
    // The option shown (0 with none yet); a SetValue no option has keeps the old index, from
    // which the next arrow moves.
    int CurrentIndex() const { return m_nCurrent; }
    // The label's text: empty when there is no option or the value set matches none.
    QString CurrentText() const;
    CTransparentButton *LeftButton() const { return m_pLeftButton; }
    CTransparentButton *RightButton() const { return m_pRightButton; }

signals:
    void valueChanged(const QString &sName, const QString &sValue);

public slots:
    // Previous / next option with wrap-around; emit valueChanged even when the value stays.
    // Nothing when disabled or without options.
    virtual void OnDirectionLeft();
    virtual void OnDirectionRight();

private:
    void RefreshLabel();
    void Move(int nStep);

    QString m_sName;
    QString m_sValue;
    QList<QPair<QString, QString>> m_vecOptions; // value, text
    int m_nCurrent = 0;
    QLabel *m_pLabel = nullptr;
    CTransparentButton *m_pLeftButton = nullptr;
    CTransparentButton *m_pRightButton = nullptr;
};
