// A layout that places its items left to right and wraps them onto new lines
// when the width runs out; the palette's keycode lists and the editors' rows
// of small buttons.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace nolt
{

class FlowLayout : public QLayout
{
    Q_OBJECT
  public:
    explicit FlowLayout(QWidget *parent = nullptr, int margin = 0, int spacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // Places the items inside rect (only measures when test_only) and returns
    // the height they take.
    int doLayout(const QRect &rect, bool test_only) const;

  private:
    QList<QLayoutItem *> items;
};

} // namespace nolt
