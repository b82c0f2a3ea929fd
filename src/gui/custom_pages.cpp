#include "gui/custom_pages.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace nolt
{

bool ShowcasePage::network_enabled = true;

namespace
{

constexpr int PICTURE_SIZE = 200;

// Schemes a page's link may hand to the system; anything else (file:, custom
// handlers) could start a program on the user's machine.
bool may_open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('_');
}

// Elements that never hold others.
bool is_void(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("area"),  QStringLiteral("base"),   QStringLiteral("br"),
        QStringLiteral("col"),   QStringLiteral("embed"),  QStringLiteral("hr"),
        QStringLiteral("img"),   QStringLiteral("input"),  QStringLiteral("link"),
        QStringLiteral("meta"),  QStringLiteral("param"),  QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr"),    QStringLiteral("basefont"),
        QStringLiteral("frame"), QStringLiteral("keygen"), QStringLiteral("isindex")};
    return names.contains(name);
}

// Elements whose content is text up to their end tag.
bool is_raw_text(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") ||
           name == QLatin1String("textarea") || name == QLatin1String("title") ||
           name == QLatin1String("xmp");
}

// An element that a new one of `name` ends when it is open: the names it
// ends, and the elements past which it is not looked for.
struct ImpliedEnd {
    QStringList ends;
    QStringList stops;
};

const ImpliedEnd *implied_end(const QString &name)
{
    static const ImpliedEnd li{{QStringLiteral("li")}, {QStringLiteral("ul"), QStringLiteral("ol")}};
    static const ImpliedEnd cell{{QStringLiteral("td"), QStringLiteral("th")},
                                 {QStringLiteral("tr"), QStringLiteral("table")}};
    static const ImpliedEnd row{{QStringLiteral("tr")}, {QStringLiteral("table")}};
    static const ImpliedEnd term{{QStringLiteral("dt"), QStringLiteral("dd")}, {QStringLiteral("dl")}};
    static const ImpliedEnd option{{QStringLiteral("option")}, {QStringLiteral("select")}};
    if (name == QLatin1String("li"))
        return &li;
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        return &cell;
    if (name == QLatin1String("tr"))
        return &row;
    if (name == QLatin1String("dt") || name == QLatin1String("dd"))
        return &term;
    if (name == QLatin1String("option"))
        return &option;
    return nullptr;
}

// The open elements of a page as it is read, with the counts the limits need.
class OpenElements
{
  public:
    void open(const QString &name)
    {
        stack_.push_back(name);
        if (name == QLatin1String("table"))
            ++tables_;
    }
    // Ends the innermost open element named in `names`, and all inside it,
    // unless one named in `stops` comes first (or nothing matches).
    void end(const QStringList &names, const QStringList &stops = {})
    {
        for (int i = stack_.size() - 1; i >= 0; --i) {
            if (names.contains(stack_[i])) {
                while (stack_.size() > i)
                    pop();
                return;
            }
            if (stops.contains(stack_[i]))
                return;
        }
    }
    const QString *top() const { return stack_.isEmpty() ? nullptr : &stack_.last(); }
    int depth() const { return stack_.size(); }
    int tables() const { return tables_; }

  private:
    void pop()
    {
        if (stack_.last() == QLatin1String("table"))
            --tables_;
        stack_.removeLast();
    }
    QStringList stack_;
    int tables_ = 0;
};

} // namespace

QString showcase_page_refusal(const QString &html)
{
    const int n = html.size();
    OpenElements open;
    int elements = 0;
    int i = 0;
    while (i < n) {
        const int lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0 || lt + 1 >= n)
            break;
        if (html.midRef(lt, 4) == QLatin1String("<!--")) {
            const int end = html.indexOf(QLatin1String("-->"), lt + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const QChar next = html[lt + 1];
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const int end = html.indexOf(QLatin1Char('>'), lt + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        int p = lt + (closing ? 2 : 1);
        const int name_start = p;
        while (p < n && is_name_char(html[p]))
            ++p;
        if (p == name_start || !html[name_start].isLetter()) {
            i = lt + 1; // a "<" of the text
            continue;
        }
        const QString name = html.mid(name_start, p - name_start).toLower();
        // The tag ends at the first ">" outside a quoted attribute value.
        QChar quote;
        while (p < n && (!quote.isNull() || html[p] != QLatin1Char('>'))) {
            if (quote.isNull() && (html[p] == QLatin1Char('"') || html[p] == QLatin1Char('\'')))
                quote = html[p];
            else if (html[p] == quote)
                quote = QChar();
            ++p;
        }
        if (p >= n)
            break; // an unfinished tag is text
        i = p + 1;
        if (closing) {
            open.end({name});
            continue;
        }
        if (++elements > SHOWCASE_MAX_ELEMENTS)
            return QStringLiteral("页面元素过多（超过 %1 个）").arg(SHOWCASE_MAX_ELEMENTS);
        if (const ImpliedEnd *implied = implied_end(name))
            open.end(implied->ends, implied->stops);
        else if (name == QLatin1String("p") && open.top() && *open.top() == QLatin1String("p"))
            open.end({name});
        const bool self_closing = html[p - 1] == QLatin1Char('/');
        if (is_void(name) || self_closing)
            continue;
        open.open(name);
        if (open.depth() > SHOWCASE_MAX_DEPTH)
            return QStringLiteral("页面嵌套过深（超过 %1 层）").arg(SHOWCASE_MAX_DEPTH);
        if (open.tables() > SHOWCASE_MAX_TABLE_DEPTH)
            return QStringLiteral("页面表格嵌套过深（超过 %1 层）").arg(SHOWCASE_MAX_TABLE_DEPTH);
        if (is_raw_text(name)) {
            const int end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            i = end < 0 ? n : end;
        }
    }
    return QString();
}

QString showcase_loading_html(const QString &web_url)
{
    return QStringLiteral("<p style=\"text-align:center;color:#888;\">正在加载 %1 ...</p>").arg(web_url);
}

QString showcase_empty_html()
{
    return QStringLiteral("<p style=\"text-align:center;color:#888;\">页面内容为空</p>");
}

QString showcase_failure_html(const QString &reason, const QString &web_url)
{
    return QStringLiteral(
               "<div style=\"text-align:center;margin-top:24px;color:#888;\"><p>页面加载失败（%1）</p>"
               "<p><a href=\"%2\">点击在浏览器中打开 %2 →</a></p></div>")
        .arg(reason.toHtmlEscaped(), web_url);
}

QLabel *make_seller_picture(const QString &path)
{
    auto *label = new QLabel();
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(PICTURE_SIZE);
    const QPixmap pixmap(path);
    if (!pixmap.isNull())
        label->setPixmap(
            pixmap.scaled(PICTURE_SIZE, PICTURE_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

QLabel *make_home_link(const QString &url)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url));
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    label->setOpenExternalLinks(true);
    return label;
}

ShowcaseView::ShowcaseView(const QString &base, QWidget *parent) : QTextBrowser(parent), base_(base)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ShowcaseView::on_anchor_clicked);
}

QVariant ShowcaseView::loadResource(int, const QUrl &)
{
    return QVariant();
}

void ShowcaseView::on_anchor_clicked(const QUrl &link)
{
    const QUrl url = base_.resolved(link);
    if (may_open(url))
        QDesktopServices::openUrl(url);
}

ShowcasePage::ShowcasePage(const QString &picture_path, const QString &index, const QString &web,
                           QWidget *parent)
    : BasicEditor(parent), index_url(index), web_url(web)
{
    box()->setContentsMargins(12, 12, 12, 12);
    box()->setSpacing(8);

    picture = make_seller_picture(picture_path);
    title = new QLabel(QStringLiteral("Lumo"));
    title->setAlignment(Qt::AlignCenter);
    link = make_home_link(index_url);
    view = new ShowcaseView(web_url);

    box()->addWidget(picture);
    box()->addWidget(title);
    box()->addWidget(link);
    box()->addWidget(view, 1);

    set_html(showcase_loading_html(web_url));

    timer.setSingleShot(true);
    timer.setInterval(LOAD_TIMEOUT_MS);
    connect(&timer, &QTimer::timeout, this, &ShowcasePage::on_timeout);
    if (network_enabled)
        start_loading();
}

ShowcasePage::~ShowcasePage()
{
    timer.stop();
    // The reply goes with the network manager, a child of this page; its late
    // signals must not reach a page being destroyed.
    if (reply)
        disconnect(reply, nullptr, this, nullptr);
}

void ShowcasePage::start_loading()
{
    done = false;
    network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(web_url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = network->get(request);
    connect(reply, &QNetworkReply::finished, this, &ShowcasePage::on_reply_finished);
    connect(reply, &QNetworkReply::downloadProgress, this, &ShowcasePage::check_size);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!reply)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            check_size(0, length.toLongLong());
    });
    timer.start();
}

void ShowcasePage::check_size(qint64 received, qint64 total)
{
    if (done || !reply || (received <= MAX_BODY_BYTES && total <= MAX_BODY_BYTES))
        return;
    show_failure(QStringLiteral("页面超过 2 MiB"));
    // Aborting finishes the reply at once; the handler then only releases it.
    reply->abort();
}

void ShowcasePage::on_reply_finished()
{
    QNetworkReply *finished = reply;
    if (!finished)
        return;
    if (!done) {
        timer.stop();
        if (finished->error() != QNetworkReply::NoError) {
            show_failure(finished->errorString());
        } else {
            const QByteArray body = finished->readAll();
            if (body.size() > MAX_BODY_BYTES) {
                show_failure(QStringLiteral("页面超过 2 MiB"));
            } else {
                const QString text = QString::fromUtf8(body);
                // A page from the network is checked before the view lays it out.
                const QString refusal = showcase_page_refusal(text);
                if (!refusal.isEmpty()) {
                    show_failure(refusal);
                } else {
                    done = true;
                    set_html(text.trimmed().isEmpty() ? showcase_empty_html() : text);
                }
            }
        }
    }
    reply = nullptr;
    finished->disconnect(this);
    finished->deleteLater();
    emit reply_released();
}

void ShowcasePage::on_timeout()
{
    if (done)
        return;
    show_failure(QStringLiteral("加载超时"));
}

void ShowcasePage::show_failure(const QString &reason)
{
    done = true;
    timer.stop();
    set_html(showcase_failure_html(reason, web_url));
}

void ShowcasePage::set_html(const QString &text)
{
    html = text;
    view->setHtml(text);
}

AboutLumo::AboutLumo(const QString &picture_path, const QString &index_url, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Lumo"));
    setModal(true);
    setFixedWidth(420);

    picture = make_seller_picture(picture_path);
    credit = new QLabel(QStringLiteral("汉化 @ Lumo v1.0.0"));
    credit->setAlignment(Qt::AlignCenter);
    link = make_home_link(index_url);
    btn_close = new QPushButton(QStringLiteral("关 闭"));
    btn_close->setDefault(true);
    connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(btn_close);
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(picture);
    layout->addWidget(credit);
    layout->addWidget(link);
    layout->addLayout(row);
}

} // namespace nolt
