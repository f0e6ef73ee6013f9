#pragma once
// The large-button bar of a window's tool bar ("CTBCtrl1"): it carries the
// tool bar's own actions, so a click on a large button reaches the tool
// bar's handler and what the tool bar shows or hides the large bar does
// too. It gives every button the picture of its key, collapses separators
// around hidden buttons, and lays out which of the two bars shows: the
// tool bar exactly while the large bar is hidden.
#include <QIcon>
#include <QToolBar>

namespace arap {

class BigButtonBar : public QToolBar {
    Q_OBJECT
public:
    // Takes bar's buttons, gives each its picture, and sits hidden right
    // below bar in the parent's box layout.
    BigButtonBar(QToolBar* bar, QWidget* parent);

    QToolBar* toolBar() const { return m_bar; }

    // 2 large pictures, else the tool bar's size.
    Q_INVOKABLE void SetDisplayStyle(int style);
    // After buttons were hidden (rights, state): takes the tool bar's
    // buttons again, pictures included, and collapses the separators.
    void Redraw();
    // A separator shows only after a shown button since the previous one.
    void collapseSeparators();
    // The tool bar shows exactly while the large bar is hidden.
    void arrange();
    // As the main window's "显示大按钮" asks: ticked, the tool bar shows and
    // the large bar waits in style 2; unticked, the large bar shows in style 1.
    void followBigButtonItem(bool ticked);

    // The picture of a button key (any case); none for an unknown key.
    static QIcon picture(const QWidget* window, const QString& key);

private:
    void takeButtons();

    QToolBar* m_bar;
};

}  // namespace arap
