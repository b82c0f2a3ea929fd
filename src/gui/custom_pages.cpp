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

} // namespace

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
    setContentsMargins(12, 12, 12, 12);
    setSpacing(8);

    picture = make_seller_picture(picture_path);
    title = new QLabel(QStringLiteral("Lumo"));
    title->setAlignment(Qt::AlignCenter);
    link = make_home_link(index_url);
    view = new ShowcaseView(web_url);

    addWidget(picture);
    addWidget(title);
    addWidget(link);
    addWidget(view, 1);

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
                done = true;
                const QString text = QString::fromUtf8(body);
                set_html(text.trimmed().isEmpty() ? showcase_empty_html() : text);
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
