// The "Buy Keyboard" tab against a local HTTP server: what each reply shows,
// the race between the reply and the time-out, the size cap, and a view that
// fetches nothing and hands links to the system browser.
#include "gui/custom_pages.h"
#include "gui/links.h"
#include "gui/menus/local_http.h"
#include "gui/menus/window_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

using namespace nolt;
using namespace nolt::test;

namespace
{

constexpr qint64 CAP = ShowcasePage::MAX_BODY_BYTES;

// Stands in for the system browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl &url) { opened << url; }
};

// Waits for the request to finish and be released (the server answers at once).
bool wait_for_release(ShowcasePage &page)
{
    if (!page.reply)
        return true;
    QSignalSpy spy(&page, &ShowcasePage::reply_released);
    return spy.wait(20000);
}

class Showcase : public ::testing::Test
{
  protected:
    void SetUp() override { ShowcasePage::network_enabled = true; }
    void TearDown() override
    {
        page_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShowcasePage::network_enabled = false;
    }

    ShowcasePage &make_page(const QString &url)
    {
        auto *page =
            new ShowcasePage(QStringLiteral(NOLT_RESOURCES "/lumo.png"), "https://home.example/", url);
        page_host.reset(page);
        return *page;
    }

    LocalHttpServer server;
    std::unique_ptr<QWidget> page_host;
};

TEST_F(Showcase, LayoutAndTheLoadingView)
{
    server.answer = [](const QString &) { return std::nullopt; };
    ShowcasePage &page = make_page(server.url());
    auto *box = qobject_cast<QVBoxLayout *>(page.layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->contentsMargins(), QMargins(12, 12, 12, 12));
    EXPECT_EQ(box->spacing(), 8);
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemAt(0)->widget(), page.picture);
    EXPECT_EQ(box->itemAt(1)->widget(), page.title);
    EXPECT_EQ(box->itemAt(2)->widget(), page.link);
    EXPECT_EQ(box->itemAt(3)->widget(), page.view);
    EXPECT_EQ(box->stretch(3), 1);
    EXPECT_EQ(page.title->text(), "Lumo");
    EXPECT_EQ(page.link->text(), "<a href=\"https://home.example/\">https://home.example/</a>");
    EXPECT_TRUE(page.link->openExternalLinks());
    EXPECT_EQ(page.view->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(page.valid());

    EXPECT_EQ(page.html, "<p style=\"text-align:center;color:#888;\">正在加载 " + server.url() + " ...</p>");
    EXPECT_TRUE(page.timer.isActive());
    EXPECT_TRUE(page.timer.isSingleShot());
    EXPECT_EQ(page.timer.interval(), 15000);
}

TEST_F(Showcase, WhatEachReplyShows)
{
    const QString empty = "<p style=\"text-align:center;color:#888;\">页面内容为空</p>";
    auto failure = [](const QString &reason, const QString &url) {
        return "<div style=\"text-align:center;margin-top:24px;color:#888;\"><p>页面加载失败（" + reason +
               "）</p><p><a href=\"" + url + "\">点击在浏览器中打开 " + url + " →</a></p></div>";
    };
    struct Case {
        const char *name;
        QByteArray response; // empty: the connection is refused
        QString html;        // what the view shows; %URL% stands for the page's address
    };
    const QByteArray blank_cap(CAP, ' ');
    const Case cases[] = {
        {"a normal page", http_response(200, "<h1>Lumo 40</h1><p>现货</p>"), "<h1>Lumo 40</h1><p>现货</p>"},
        {"bytes that are not UTF-8", http_response(200, "<p>\xe9\x94\xae\xff</p>"),
         QString::fromUtf8("<p>键\uFFFD</p>")},
        {"an empty body", http_response(200, ""), empty},
        {"a blank body", http_response(200, " \r\n\t \n  "), empty},
        {"a blank body of exactly the cap", http_response(200, blank_cap), empty},
        {"not found", http_response(404, "<h1>gone</h1>"), failure("%REASON%", "%URL%")},
        {"a refused connection", QByteArray(), failure("Connection refused", "%URL%")},
        {"a body above the cap, declared", http_response(200, QByteArray(CAP + 1, 'x')),
         failure("页面超过 2 MiB", "%URL%")},
        {"a body above the cap, undeclared", http_response(200, QByteArray(CAP + 1, 'x'), false),
         failure("页面超过 2 MiB", "%URL%")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString url = server.url();
        std::unique_ptr<QTcpServer> closed;
        if (c.response.isEmpty()) {
            closed = std::make_unique<QTcpServer>();
            ASSERT_TRUE(closed->listen(QHostAddress::LocalHost, 0));
            url = QStringLiteral("http://127.0.0.1:%1/").arg(closed->serverPort());
            closed->close();
        }
        server.answer = [&c](const QString &) { return std::optional<QByteArray>(c.response); };
        ShowcasePage &page = make_page(url);
        ASSERT_TRUE(wait_for_release(page));
        QString expected = c.html;
        expected.replace("%URL%", url);
        if (expected.contains("%REASON%")) {
            // The reply's own error text, whatever the network layer calls it.
            const int from = page.html.indexOf("页面加载失败（") + 7;
            const QString reason = page.html.mid(from, page.html.indexOf("）") - from);
            EXPECT_TRUE(reason.contains("Not Found")) << reason.toStdString();
            expected.replace("%REASON%", reason);
        }
        EXPECT_EQ(page.html, expected);
        EXPECT_TRUE(page.done);
        EXPECT_FALSE(page.timer.isActive());
        EXPECT_TRUE(page.reply.isNull());
    }
}

TEST_F(Showcase, AReplyAfterTheTimeOutIsIgnored)
{
    server.answer = [](const QString &) { return std::nullopt; };
    ShowcasePage &page = make_page(server.url());
    // The request reaches the server and waits there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.paths.isEmpty(); }, 20000));
    ASSERT_EQ(server.paths, QStringList{"/"});
    ASSERT_TRUE(page.timer.isActive());

    page.on_timeout(); // the 15 s are up
    const QString timed_out = showcase_failure_html(QStringLiteral("加载超时"), server.url());
    EXPECT_EQ(page.html, timed_out);
    EXPECT_FALSE(page.reply.isNull()) << "the request is left to finish";

    server.release(http_response(200, "<h1>late</h1>"));
    ASSERT_TRUE(wait_for_release(page));
    EXPECT_EQ(page.html, timed_out);
    EXPECT_TRUE(page.reply.isNull());
    EXPECT_EQ(server.paths.size(), 1) << "nothing is retried";
}

TEST_F(Showcase, ATimerFiringAfterTheReplyChangesNothing)
{
    server.answer = [](const QString &) {
        return std::optional<QByteArray>(http_response(200, "<p>ok</p>"));
    };
    ShowcasePage &page = make_page(server.url());
    ASSERT_TRUE(wait_for_release(page));
    EXPECT_FALSE(page.timer.isActive());
    page.on_timeout();
    EXPECT_EQ(page.html, "<p>ok</p>");
}

TEST_F(Showcase, TheViewFetchesNothingAndRunsNoScript)
{
    const QByteArray body = "<html><head><link rel=\"stylesheet\" href=\"/style.css\">"
                            "<script src=\"/app.js\"></script><script>document.write('ran')</script></head>"
                            "<body><p>Lumo</p><img src=\"/picture.png\"><img src=\"" +
                            server.url("/absolute.png").toUtf8() +
                            "\"><img src=\"file://" NOLT_RESOURCES "/lumo.png\">"
                            "<iframe src=\"/frame.html\"></iframe></body></html>";
    server.answer = [&body](const QString &) { return std::optional<QByteArray>(http_response(200, body)); };
    ShowcasePage &page = make_page(server.url());
    ASSERT_TRUE(wait_for_release(page));
    page_host->resize(800, 600);
    page_host->show();
    page_host->grab(); // lays out and paints the page, images included
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(server.paths, QStringList{"/"});
    EXPECT_FALSE(page.view->toPlainText().contains("ran"));
    const QUrl local = QUrl::fromLocalFile(NOLT_RESOURCES "/lumo.png");
    for (int type :
         {QTextDocument::ImageResource, QTextDocument::StyleSheetResource, QTextDocument::HtmlResource})
        EXPECT_FALSE(page.view->loadResource(type, local).isValid()) << type;
}

TEST_F(Showcase, LinksOpenInTheSystemBrowser)
{
    server.answer = [](const QString &) { return std::nullopt; };
    ShowcasePage &page = make_page(server.url("/shop/index.html"));
    BrowserRecorder browser;
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &browser, "open");

    struct Case {
        const char *link;
        const char *opened; // nullptr: not handed over
    };
    const Case cases[] = {
        {"https://lumo.example/buy?id=40", "https://lumo.example/buy?id=40"},
        {"/cart", "%BASE%/cart"},
        {"detail.html", "%BASE%/shop/detail.html"},
        {"mailto:sales@lumo.example", "mailto:sales@lumo.example"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://lumo.example/fw.bin", nullptr},
    };
    const QString base = server.url("");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        browser.opened.clear();
        emit page.view->anchorClicked(QUrl(QString::fromUtf8(c.link)));
        if (c.opened)
            EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QString::fromUtf8(c.opened).replace("%BASE%", base))});
        else
            EXPECT_TRUE(browser.opened.isEmpty());
    }
    // The failure view's link is the page's own address.
    page.on_timeout();
    EXPECT_TRUE(page.html.contains("<a href=\"" + server.url("/shop/index.html") + "\">"));
    for (const char *scheme : {"http", "https", "mailto", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(ShowcaseViews, AFailureReasonIsShownAsText)
{
    EXPECT_EQ(
        showcase_failure_html("<b>x</b> & y", "https://a.example/"),
        "<div style=\"text-align:center;margin-top:24px;color:#888;\"><p>页面加载失败（&lt;b&gt;x&lt;/b&gt; "
        "&amp; y）</p><p><a href=\"https://a.example/\">点击在浏览器中打开 https://a.example/ "
        "→</a></p></div>");
}

// Pages nested n tables deep, as hostile pages are.
QByteArray nested_tables(int n)
{
    return QByteArray("<table><tr><td>").repeated(n) + "x" + QByteArray("</td></tr></table>").repeated(n);
}

TEST(ShowcaseCheck, PagesBeyondTheLimitsAreRefusedWithTheReason)
{
    const QString too_deep = QStringLiteral("页面嵌套过深（超过 64 层）");
    const QString tables = QStringLiteral("页面表格嵌套过深（超过 4 层）");
    const QString too_many = QStringLiteral("页面元素过多（超过 10000 个）");
    auto repeat = [](const char *part, int n) { return QString::fromLatin1(part).repeated(n); };
    struct Case {
        const char *name;
        QString html;
        QString refusal; // empty: shown
    } cases[] = {
        {"a shop page",
         "<html><body><div><h1>Lumo</h1><table><tr><td><table><tr><td>40%</td></tr></table></td>"
         "</tr></table><ul><li>a<li>b</ul><p>x<p>y<br><img src=a.png/></div></body></html>",
         ""},
        {"tables four deep", nested_tables(4), ""},
        {"tables five deep", nested_tables(5), tables},
        {"tables five deep, their ends left out", repeat("<table><tr><td>", 5), tables},
        {"cells and rows left open", "<table>" + repeat("<tr><td>a<td>b", 3000) + "</table>", ""},
        {"list items left open", "<ul>" + repeat("<li>item", 3000) + "</ul>", ""},
        {"paragraphs left open", repeat("<p>text", 3000), ""},
        {"elements 64 deep", repeat("<div>", 64) + repeat("</div>", 64), ""},
        {"elements 65 deep", repeat("<div>", 65), too_deep},
        {"inline elements left open", repeat("<b>", 65), too_deep},
        {"void elements do not nest", repeat("<br><hr><img src=x>", 3000), ""},
        {"10000 elements", repeat("<span>x</span>", 10000), ""},
        {"10001 elements", repeat("<span>x</span>", 10001), too_many},
        {"tags in comments, scripts and attributes are text",
         "<!-- " + repeat("<table>", 9) + " -->" + "<script>var t = '" + repeat("<table>", 9) +
             "';</script>" + "<a title=\"" + repeat("<table>", 9) + "\">x</a>" + "1 < 2 <> <3",
         ""},
        {"the page's own closing tags are found in any case", repeat("<TABLE><tr><td>x</TD></TR></Table>", 9),
         ""},
        {"an unfinished tag at the end", "<p>x</p><table", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showcase_page_refusal(c.html), c.refusal);
    }
}

using ShowcaseInWindow = WindowFixture;

// Hostile pages from the network: the window, shown, stays responsive and the
// tab shows the failure view (the view would take minutes to lay out the
// first, and overflow its stack on the second).
TEST_F(ShowcaseInWindow, HostilePagesShowTheFailureViewAndTheWindowStaysResponsive)
{
    struct Case {
        const char *name;
        QByteArray body;
        QString reason;
    } cases[] = {
        {"600 nested tables, 20 KB", nested_tables(600), QStringLiteral("页面表格嵌套过深（超过 4 层）")},
        {"20,000 nested tables, 660 KB", nested_tables(20000),
         QStringLiteral("页面表格嵌套过深（超过 4 层）")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShowcasePage::network_enabled = true;
        LocalHttpServer server;
        server.answer = [&c](const QString &) {
            return std::optional<QByteArray>(http_response(200, c.body));
        };
        store_setting("links/showcase", server.url("/showcase"));
        start({sixty_knob()});
        ShowcasePage::network_enabled = false;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ShowcasePage &page = *window->showcase_page;
        ASSERT_TRUE(wait_for_release(page));
        EXPECT_EQ(page.html, showcase_failure_html(c.reason, server.url("/showcase")));

        QElapsedTimer responsive;
        responsive.start();
        window->tabs->setCurrentIndex(window->tabs->count() - 1);
        window->repaint();
        QCoreApplication::processEvents();
        EXPECT_LT(responsive.elapsed(), 1000);
        EXPECT_TRUE(page.view->isVisible());
    }
}

TEST_F(ShowcaseInWindow, IsTheLastTabForEveryDeviceAndLoadsOnce)
{
    ShowcasePage::network_enabled = true;
    LocalHttpServer server;
    server.answer = [](const QString &) {
        return std::optional<QByteArray>(http_response(200, "<p>shop</p>"));
    };
    store_setting("links/showcase", server.url("/showcase"));
    start({sixty_knob(), bootloader()});
    ShowcasePage::network_enabled = false;
    ShowcasePage &page = *window->showcase_page;
    ASSERT_TRUE(wait_for_release(page));
    EXPECT_EQ(page.html, "<p>shop</p>");

    for (int choose : {0, 1, 0}) {
        SCOPED_TRACE(choose);
        window->combobox_devices->setCurrentIndex(choose);
        const int last = window->tabs->count() - 1;
        ASSERT_GE(last, 0);
        EXPECT_EQ(window->tabs->tabText(last), "购买键盘");
        window->tabs->setCurrentIndex(last);
        EXPECT_EQ(page.html, "<p>shop</p>");
    }
    EXPECT_EQ(server.paths, QStringList{"/showcase"}) << "loaded once, never again";
}

} // namespace

#include "showcase_test.moc"
