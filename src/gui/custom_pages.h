// The seller's views: the "Buy Keyboard" tab, which shows the seller's
// showcase web page, and the about-the-seller dialog.
#pragma once

#include "gui/editor/basic_editor.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QTimer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

namespace nolt
{

// The seller picture: `path` scaled smoothly to fit 200 x 200 with its aspect
// ratio kept, centred in a label 200 pixels high; empty at that height when the
// file is missing or unreadable.
QLabel *make_seller_picture(const QString &path);

// The seller's home page as a centred link that opens in the system browser.
QLabel *make_home_link(const QString &url);

// Shows HTML from the network as inert text: it runs no scripts, fetches
// nothing (no images, style sheets or frames, remote or local), and hands the
// web links a person clicks to the system browser.
class ShowcaseView : public QTextBrowser
{
    Q_OBJECT
  public:
    // base: the address relative links are resolved against.
    explicit ShowcaseView(const QString &base, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

  private:
    void on_anchor_clicked(const QUrl &link);
    QUrl base_;
};

// The last tab: the seller's picture, name and home page, and the showcase page
// loaded once per run. The first of two outcomes wins: the reply, or the
// time-out, after which a late reply is ignored.
class ShowcasePage : public BasicEditor
{
    Q_OBJECT
  public:
    static constexpr int LOAD_TIMEOUT_MS = 15000;
    // A larger body is refused: the view would take seconds to lay it out.
    static constexpr qint64 MAX_BODY_BYTES = qint64(2) << 20;

    // Starts loading web_url at once (when network_enabled).
    ShowcasePage(const QString &picture_path, const QString &index_url, const QString &web_url,
                 QWidget *parent = nullptr);
    ~ShowcasePage() override;

    // Applies to every device; the other editor calls do nothing.
    bool valid() override { return true; }

    // Whether pages are loaded from the network. Test programs switch it off so
    // that no window they build reaches out; page tests switch it on.
    static bool network_enabled;

    // Handlers of the two outcomes; the timer calls on_timeout (tests call it to
    // stand for the 15 s).
    void on_reply_finished();
    void on_timeout();

    QString index_url;
    QString web_url;
    QLabel *picture;
    QLabel *title;
    QLabel *link;
    ShowcaseView *view;
    QTimer timer;                  // one-shot, LOAD_TIMEOUT_MS
    QString html;                  // what the view was last given
    bool done = false;             // an outcome was shown
    QPointer<QNetworkReply> reply; // the request, until it finishes

  signals:
    // The request finished (in time or late) and was released.
    void reply_released();

  private:
    void start_loading();
    void set_html(const QString &text);
    void show_failure(const QString &reason);
    // Refuses a body above the cap as soon as its size is known or exceeded.
    void check_size(qint64 received, qint64 total);

    QNetworkAccessManager *network = nullptr;
};

// The about-the-seller dialog: picture, credit line, home page and a close button.
class AboutLumo : public QDialog
{
    Q_OBJECT
  public:
    AboutLumo(const QString &picture_path, const QString &index_url, QWidget *parent = nullptr);

    QLabel *picture;
    QLabel *credit;
    QLabel *link;
    QPushButton *btn_close;
};

// Limits on a showcase page, far above a real shop page: the view lays out
// nested tables in time exponential in their depth, and a deep enough page
// overflows its stack.
constexpr int SHOWCASE_MAX_DEPTH = 64;       // elements open inside each other
constexpr int SHOWCASE_MAX_TABLE_DEPTH = 4;  // tables inside tables
constexpr int SHOWCASE_MAX_ELEMENTS = 10000; // elements in the whole page

// Why a page from the network is not shown (the failure view's reason), or
// an empty text when it may be. The check follows the element structure the
// view will build (implied ends of paragraphs, list items and table cells
// included), in time linear in the page's length.
QString showcase_page_refusal(const QString &html);

// The loading, empty-page and failure views of the showcase page.
QString showcase_loading_html(const QString &web_url);
QString showcase_empty_html();
QString showcase_failure_html(const QString &reason, const QString &web_url);

} // namespace nolt
