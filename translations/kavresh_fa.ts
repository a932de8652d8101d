<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>QPrintDialog</name>
    <message>
        <source>Invalid Pages Definition</source>
        <translation>صفحه‌ها درست تعریف نشده‌اند</translation>
    </message>
    <message>
        <source>%1 does not follow the correct syntax. Please use &apos;,&apos; to separate ranges and pages, &apos;-&apos; to define ranges and make sure ranges do not intersect with each other.</source>
        <translation>⁨%1⁩ درست نوشته نشده است. بازه‌ها و صفحه‌ها را با ',' از هم جدا کنید، بازه را با '-' بنویسید و مطمئن شوید که بازه‌ها روی هم نمی‌افتند.</translation>
    </message>
    <message>
        <source>Duplex Settings Conflicts</source>
        <translation>ناسازگاری در تنظیم چاپ دورو</translation>
    </message>
    <message>
        <source>There are conflicts in duplex settings. Do you want to fix them?</source>
        <translation>تنظیمات چاپ دورو با هم ناسازگارند. می‌خواهید آن‌ها را درست کنید؟</translation>
    </message>
    <message>
        <source>There are conflicts in some options. Please fix them.</source>
        <translation>برخی از گزینه‌ها با هم ناسازگارند. لطفاً آن‌ها را درست کنید.</translation>
    </message>
    <message>
        <source>Options &apos;Pages Per Sheet&apos; and &apos;Page Set&apos; cannot be used together.
Please turn one of those options off.</source>
        <translation>گزینه‌های «صفحه در هر برگ» و «مجموعهٔ صفحات» را نمی‌توان با هم به کار برد.
لطفاً یکی از آن‌ها را خاموش کنید.</translation>
    </message>
    <message>
        <source>File %1 is not writable.
Please choose a different file name.</source>
        <translation>در پروندهٔ ⁨%1⁩ نمی‌توان نوشت.
لطفاً نام دیگری برگزینید.</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesDialog</name>
    <message>
        <source>Page Setup Conflicts</source>
        <translation>ناسازگاری در تنظیم صفحه</translation>
    </message>
    <message>
        <source>There are conflicts in page setup options. Do you want to fix them?</source>
        <translation>گزینه‌های تنظیم صفحه با هم ناسازگارند. می‌خواهید آن‌ها را درست کنید؟</translation>
    </message>
    <message>
        <source>Advanced Option Conflicts</source>
        <translation>ناسازگاری در گزینه‌های پیشرفته</translation>
    </message>
    <message>
        <source>There are conflicts in some advanced options. Do you want to fix them?</source>
        <translation>برخی از گزینه‌های پیشرفته با هم ناسازگارند. می‌خواهید آن‌ها را درست کنید؟</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message>
        <source>Advanced</source>
        <translation>پیشرفته</translation>
    </message>
</context>
<context>
    <name>QPrintSettingsOutput</name>
    <message>
        <source>Pages</source>
        <translation>صفحه‌ها</translation>
    </message>
    <message>
        <source>Double Sided Printing</source>
        <translation>چاپ دورو</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>یک‌رو</translation>
    </message>
    <message>
        <source>Long side binding</source>
        <translation>صحافی از لبهٔ بلند</translation>
    </message>
    <message>
        <source>Short side binding</source>
        <translation>صحافی از لبهٔ کوتاه</translation>
    </message>
    <message>
        <source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source>
        <translation>صفحه‌ها یا بازه‌ها را با ویرگول از هم جدا کنید. بازه با دو عدد و خط تیره‌ای میان آن‌ها نوشته می‌شود؛ برای نمونه 3,5-7,9 صفحه‌های 3، 5، 6، 7 و 9 را چاپ می‌کند.</translation>
    </message>
</context>
<context>
    <name>ReaderText</name>
    <message>
        <source>page %1</source>
        <translation>صفحهٔ ⁨%1⁩</translation>
    </message>
    <message>
        <source>row %1 of %2</source>
        <translation>سطر ⁨%1⁩ از ⁨%2⁩</translation>
    </message>
    <message>
        <source>row %1 of table &quot;%2&quot; (page %3, row %4)</source>
        <translation>سطر ⁨%1⁩ از جدول «⁨%2⁩» (صفحهٔ ⁨%3⁩، سطر ⁨%4⁩)</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»</translation>
    </message>
    <message>
        <source>the page map of table &quot;%1&quot; (page %2, row %3)</source>
        <translation>نقشهٔ صفحه‌های جدول «⁨%1⁩» (صفحهٔ ⁨%2⁩، سطر ⁨%3⁩)</translation>
    </message>
    <message>
        <source>row %1 of the list of tables (page %2, row %3)</source>
        <translation>سطر ⁨%1⁩ از فهرست جدول‌ها (صفحهٔ ⁨%2⁩، سطر ⁨%3⁩)</translation>
    </message>
    <message>
        <source>%1 points at row %2 of page %3</source>
        <translation>⁨%1⁩ به سطر ⁨%2⁩ از صفحهٔ ⁨%3⁩ اشاره می‌کند</translation>
    </message>
    <message>
        <source>%1 lists %2 rows, more than fit in it</source>
        <translation>⁨%1⁩ ⁨%2⁩ سطر فهرست می‌کند، بیش از آنچه در آن جا می‌گیرد</translation>
    </message>
    <message>
        <source>%1 lies outside the page</source>
        <translation>⁨%1⁩ بیرون از صفحه است</translation>
    </message>
    <message>
        <source>%1 overlaps the row before it</source>
        <translation>⁨%1⁩ با سطر پیش از خود هم‌پوشانی دارد</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>⁨%1⁩ خالی است</translation>
    </message>
    <message>
        <source>page %1 lies beyond the end of the file</source>
        <translation>صفحهٔ ⁨%1⁩ پس از پایان پرونده است</translation>
    </message>
    <message>
        <source>page %1 cannot be read: %2</source>
        <translation>صفحهٔ ⁨%1⁩ خوانده نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>the file grew shorter</source>
        <translation>پرونده کوتاه‌تر شد</translation>
    </message>
    <message>
        <source>the file ends in the middle of a page</source>
        <translation>پرونده در میانهٔ یک صفحه تمام می‌شود</translation>
    </message>
    <message>
        <source>%1 is not on a data page</source>
        <translation>⁨%1⁩ روی صفحهٔ داده نیست</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>⁨%1⁩ وجود ندارد</translation>
    </message>
    <message>
        <source>%1 is unreadable</source>
        <translation>⁨%1⁩ خواندنی نیست</translation>
    </message>
    <message>
        <source>%1 lists page %2, which is no map</source>
        <translation>⁨%1⁩ صفحهٔ ⁨%2⁩ را فهرست می‌کند که نقشه نیست</translation>
    </message>
    <message>
        <source>%1 cannot be located</source>
        <translation>جای ⁨%1⁩ پیدا نمی‌شود</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>⁨%1⁩ خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; does not match its type</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» با نوعش نمی‌خواند</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; has the width %3</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» پهنای ⁨%3⁩ دارد</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; has the number %3, beyond the table&apos;s %4</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» شمارهٔ ⁨%3⁩ دارد، فراتر از ⁨%4⁩ ستون جدول</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; shares its place in the row with another column</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» جایش در سطر را با ستون دیگری شریک است</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; has the size %3</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» اندازهٔ ⁨%3⁩ دارد</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; lies outside the row</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» بیرون از سطر است</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; lies beyond the table&apos;s %3 variable columns</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» فراتر از ⁨%3⁩ ستون متغیر جدول است</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; shares its place among the variable columns</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» جایش در میان ستون‌های متغیر را با ستون دیگری شریک است</translation>
    </message>
    <message>
        <source>the definition of table &quot;%1&quot; has overlapping columns</source>
        <translation>تعریف جدول «⁨%1⁩» ستون‌های هم‌پوشان دارد</translation>
    </message>
    <message>
        <source>table &quot;%1&quot; has no column %2</source>
        <translation>جدول «⁨%1⁩» ستون ⁨%2⁩ ندارد</translation>
    </message>
    <message>
        <source>the definition of table &quot;%1&quot; runs on for more than %2 pages</source>
        <translation>تعریف جدول «⁨%1⁩» بیش از ⁨%2⁩ صفحه ادامه دارد</translation>
    </message>
    <message>
        <source>the definition of table &quot;%1&quot; goes on at page %2, which holds no definition</source>
        <translation>تعریف جدول «⁨%1⁩» در صفحهٔ ⁨%2⁩ ادامه می‌یابد که تعریفی در آن نیست</translation>
    </message>
    <message>
        <source>a table has no name</source>
        <translation>جدولی نام ندارد</translation>
    </message>
    <message>
        <source>the definition of table &quot;%1&quot; cannot be read</source>
        <translation>تعریف جدول «⁨%1⁩» خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>the columns of table &quot;%1&quot; cannot be read</source>
        <translation>ستون‌های جدول «⁨%1⁩» خوانده نمی‌شوند</translation>
    </message>
    <message>
        <source>a column of table &quot;%1&quot; has no name</source>
        <translation>ستونی از جدول «⁨%1⁩» نام ندارد</translation>
    </message>
    <message>
        <source>table &quot;%1&quot; holds %2 rows, but %3 could be read</source>
        <translation>جدول «⁨%1⁩» ⁨%2⁩ سطر دارد، اما ⁨%3⁩ سطر خوانده شد</translation>
    </message>
    <message>
        <source>%1 is too short</source>
        <translation>⁨%1⁩ بیش از اندازه کوتاه است</translation>
    </message>
    <message>
        <source>%1 has %2 columns, but the table at most %3</source>
        <translation>⁨%1⁩ ⁨%2⁩ ستون دارد، اما جدول دست‌بالا ⁨%3⁩ ستون</translation>
    </message>
    <message>
        <source>%1 is too short for its fixed values</source>
        <translation>⁨%1⁩ برای مقدارهای ثابتش بیش از اندازه کوتاه است</translation>
    </message>
    <message>
        <source>%1 is too short for its %2 columns</source>
        <translation>⁨%1⁩ برای ⁨%2⁩ ستونش بیش از اندازه کوتاه است</translation>
    </message>
    <message>
        <source>%1 has %2 variable columns, more than fit</source>
        <translation>⁨%1⁩ ⁨%2⁩ ستون متغیر دارد، بیش از آنچه جا می‌گیرد</translation>
    </message>
    <message>
        <source>%1 has its variable values out of order or outside the row</source>
        <translation>مقدارهای متغیر ⁨%1⁩ نابه‌ترتیب یا بیرون از سطر است</translation>
    </message>
    <message>
        <source>%1 has its variable values apart from its fixed ones</source>
        <translation>مقدارهای متغیر ⁨%1⁩ از مقدارهای ثابتش جداست</translation>
    </message>
    <message>
        <source>%1 has %2 variable values, but column &quot;%3&quot; is the variable column %4</source>
        <translation>⁨%1⁩ ⁨%2⁩ مقدار متغیر دارد، اما ستون «⁨%3⁩» ستون متغیر ⁨%4⁩ است</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, lies beyond the row&apos;s %3 columns</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، فراتر از ⁨%3⁩ ستون سطر است</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, holds %3 bytes, more than its width of %4</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، ⁨%3⁩ بایت دارد، بیش از پهنای ⁨%4⁩ آن</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, holds %3 bytes where its type takes %4</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، ⁨%3⁩ بایت دارد در حالی که نوعش ⁨%4⁩ بایت می‌گیرد</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, holds an odd number of bytes</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، شمار فردی بایت دارد</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, has a short long-value header</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، سرآیند مقدار بلندش کوتاه است</translation>
    </message>
    <message>
        <source>%1, column &quot;%2&quot;, holds %3 bytes, but its value is kept elsewhere</source>
        <translation>⁨%1⁩، ستون «⁨%2⁩»، ⁨%3⁩ بایت دارد، اما مقدارش جای دیگری نگه‌داشته می‌شود</translation>
    </message>
    <message>
        <source>%1 lies outside its page</source>
        <translation>⁨%1⁩ بیرون از صفحهٔ خود است</translation>
    </message>
    <message>
        <source>%1 holds no date and time</source>
        <translation>⁨%1⁩ تاریخ و زمانی ندارد</translation>
    </message>
    <message>
        <source>%1 has a type of no fixed size</source>
        <translation>نوع ⁨%1⁩ اندازهٔ ثابتی ندارد</translation>
    </message>
    <message>
        <source>%1 holds no calculated value</source>
        <translation>⁨%1⁩ مقدار محاسبه‌شده‌ای ندارد</translation>
    </message>
    <message>
        <source>%1 has a short long-value header</source>
        <translation>سرآیند مقدار بلند ⁨%1⁩ کوتاه است</translation>
    </message>
    <message>
        <source>%1 records %2 bytes but holds %3</source>
        <translation>⁨%1⁩ ⁨%2⁩ بایت ثبت کرده اما ⁨%3⁩ بایت دارد</translation>
    </message>
    <message>
        <source>%1 claims %2 bytes</source>
        <translation>⁨%1⁩ ادعای ⁨%2⁩ بایت دارد</translation>
    </message>
    <message>
        <source>%1 records %2 bytes, but its long-value row holds %3</source>
        <translation>⁨%1⁩ ⁨%2⁩ بایت ثبت کرده، اما سطر مقدار بلندش ⁨%3⁩ بایت دارد</translation>
    </message>
    <message>
        <source>%1: its long-value chain does not add up to the %2 bytes recorded</source>
        <translation>⁨%1⁩: زنجیرهٔ مقدار بلندش به ⁨%2⁩ بایت ثبت‌شده نمی‌رسد</translation>
    </message>
    <message>
        <source>%1: its long-value chain ends after %2 of the %3 bytes recorded</source>
        <translation>⁨%1⁩: زنجیرهٔ مقدار بلندش پس از ⁨%2⁩ بایت از ⁨%3⁩ بایت ثبت‌شده تمام می‌شود</translation>
    </message>
    <message>
        <source>%1, which is missing</source>
        <translation>⁨%1⁩، که وجود ندارد</translation>
    </message>
    <message>
        <source>%1, which is not a long-value page</source>
        <translation>⁨%1⁩، که صفحهٔ مقدار بلند نیست</translation>
    </message>
    <message>
        <source>%1 reaches long-value row %2 of page %3, which another value or its own chain reached before</source>
        <translation>⁨%1⁩ به سطر مقدار بلند ⁨%2⁩ از صفحهٔ ⁨%3⁩ می‌رسد که مقدار دیگری یا زنجیرهٔ خودش پیش‌تر به آن رسیده است</translation>
    </message>
    <message>
        <source>its values decode to more than three times the file&apos;s size</source>
        <translation>مقدارهایش به بیش از سه برابر اندازهٔ پرونده می‌رسند</translation>
    </message>
    <message>
        <source>it holds more values than its size allows</source>
        <translation>بیش از آنچه اندازه‌اش اجازه می‌دهد مقدار دارد</translation>
    </message>
    <message>
        <source>the list of tables cannot be read</source>
        <translation>فهرست جدول‌ها خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>the list of tables has no column &quot;%1&quot; of the type it takes</source>
        <translation>فهرست جدول‌ها ستون «⁨%1⁩» را با نوعی که لازم دارد ندارد</translation>
    </message>
    <message>
        <source>%1 names an object of %2 bytes</source>
        <translation>⁨%1⁩ نام شیئی ⁨%2⁩ بایتی را دارد</translation>
    </message>
    <message>
        <source>the list of tables is incomplete</source>
        <translation>فهرست جدول‌ها ناقص است</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>پروندهٔ معمولی نیست</translation>
    </message>
    <message>
        <source>the current folder cannot be read</source>
        <translation>پوشهٔ کنونی خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>reading it needs more memory than allowed</source>
        <translation>خواندن آن بیش از حافظهٔ مجاز لازم دارد</translation>
    </message>
    <message>
        <source>the reader of the stream is gone</source>
        <translation>خوانندهٔ جریان داده دیگر نیست</translation>
    </message>
    <message>
        <source>an empty name</source>
        <translation>نامی خالی</translation>
    </message>
    <message>
        <source>data after the end of the stream</source>
        <translation>داده‌ای پس از پایان جریان</translation>
    </message>
    <message>
        <source>an unknown stream header</source>
        <translation>سرآیند ناشناخته‌ای برای جریان</translation>
    </message>
    <message>
        <source>an unexpected record</source>
        <translation>رکوردی نابه‌جا</translation>
    </message>
    <message>
        <source>a table without columns</source>
        <translation>جدولی بی‌ستون</translation>
    </message>
    <message>
        <source>an unknown column kind</source>
        <translation>گونهٔ ناشناخته‌ای از ستون</translation>
    </message>
    <message>
        <source>more values than the file can hold</source>
        <translation>مقدارهایی بیش از گنجایش پرونده</translation>
    </message>
    <message>
        <source>a table whose row count does not match its rows</source>
        <translation>جدولی که شمار سطرهایش با سطرهایش نمی‌خواند</translation>
    </message>
    <message>
        <source>a table left out with values still to come</source>
        <translation>جدولی کنارگذاشته با مقدارهایی که هنوز باید می‌آمدند</translation>
    </message>
    <message>
        <source>a count of later values that does not match the rows</source>
        <translation>شماری از مقدارهای بعدی که با سطرها نمی‌خواند</translation>
    </message>
    <message>
        <source>more later values than announced</source>
        <translation>مقدارهای بعدی بیش از آنچه اعلام شده بود</translation>
    </message>
    <message>
        <source>a later value that is no text or blob</source>
        <translation>مقدار بعدی‌ای که نه متن است نه دادهٔ دودویی</translation>
    </message>
    <message>
        <source>a trailer that does not match what came before it</source>
        <translation>پایانه‌ای که با آنچه پیش از آن آمد نمی‌خواند</translation>
    </message>
    <message>
        <source>a value of %1 bytes</source>
        <translation>مقداری ⁨%1⁩ بایتی</translation>
    </message>
    <message>
        <source>more text than the file can hold</source>
        <translation>متنی بیش از گنجایش پرونده</translation>
    </message>
    <message>
        <source>an unknown value tag</source>
        <translation>برچسب ناشناخته‌ای برای مقدار</translation>
    </message>
</context>
<context>
    <name>app</name>
    <message>
        <source>Cannot open the cover picture &quot;%1&quot;: %2</source>
        <translation>تصویر جلد «⁨%1⁩» باز نمی‌شود: ⁨%2⁩</translation>
    </message>
</context>
<context>
    <name>archive</name>
    <message>
        <source>table &quot;%1&quot; cannot be stored: %2</source>
        <translation>جدول «⁨%1⁩» نگه‌داشته نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>a row of table &quot;%1&quot; cannot be stored: %2</source>
        <translation>سطری از جدول «⁨%1⁩» نگه‌داشته نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>a value of table &quot;%1&quot; cannot be stored: %2</source>
        <translation>مقداری از جدول «⁨%1⁩» نگه‌داشته نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>table &quot;%1&quot; hides its row ids</source>
        <translation>جدول «⁨%1⁩» شناسه‌های سطرهایش را پنهان می‌کند</translation>
    </message>
    <message>
        <source>column &quot;%1&quot; of table &quot;%2&quot; holds %3 where %4 belongs</source>
        <translation>ستون «⁨%1⁩» از جدول «⁨%2⁩» به جای ⁨%4⁩، ⁨%3⁩ دارد</translation>
    </message>
    <message>
        <source>integers</source>
        <translation>عدد صحیح</translation>
    </message>
    <message>
        <source>numbers</source>
        <translation>عدد</translation>
    </message>
    <message>
        <source>text</source>
        <translation>متن</translation>
    </message>
    <message>
        <source>binary data</source>
        <translation>دادهٔ دودویی</translation>
    </message>
    <message>
        <source>the file is damaged (%1)</source>
        <translation>پرونده آسیب دیده است (⁨%1⁩)</translation>
    </message>
    <message>
        <source>the reader crashed</source>
        <translation>برنامهٔ خواندن از کار افتاد</translation>
    </message>
    <message>
        <source>the reader ran out of time</source>
        <translation>وقت برنامهٔ خواندن تمام شد</translation>
    </message>
    <message>
        <source>the reader was stopped by signal %1</source>
        <translation>برنامهٔ خواندن با سیگنال ⁨%1⁩ متوقف شد</translation>
    </message>
    <message>
        <source>the reader stopped responding</source>
        <translation>برنامهٔ خواندن دیگر پاسخ نمی‌دهد</translation>
    </message>
    <message>
        <source>it is not an Access database</source>
        <translation>پایگاه دادهٔ Access نیست</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>پرونده خوانده نمی‌شود</translation>
    </message>
    <message>
        <source>the reader gave up</source>
        <translation>برنامهٔ خواندن از خواندن آن بازماند</translation>
    </message>
    <message>
        <source>the reader failed with exit code %1</source>
        <translation>برنامهٔ خواندن با کد خروج ⁨%1⁩ شکست خورد</translation>
    </message>
    <message>
        <source>Cannot open the archive &quot;%1&quot;: %2</source>
        <translation>بایگانی «⁨%1⁩» باز نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>the reading helper &quot;%1&quot; is missing</source>
        <translation>برنامهٔ خواندن «⁨%1⁩» پیدا نمی‌شود</translation>
    </message>
    <message>
        <source>the reading helper &quot;%1&quot; cannot be started (%2)</source>
        <translation>برنامهٔ خواندن «⁨%1⁩» اجرا نمی‌شود (⁨%2⁩)</translation>
    </message>
    <message>
        <source>the reader sent %1</source>
        <translation>برنامهٔ خواندن ⁨%1⁩ فرستاد</translation>
    </message>
    <message>
        <source>it decodes to %1</source>
        <translation>خواندن آن به ⁨%1⁩ می‌رسد</translation>
    </message>
    <message>
        <source>the reader&apos;s output ended early</source>
        <translation>خروجی برنامهٔ خواندن زودتر از موعد تمام شد</translation>
    </message>
    <message>
        <source>there is no room for its loaded copy (%1)</source>
        <translation>جایی برای نسخهٔ بارشدهٔ آن نیست (⁨%1⁩)</translation>
    </message>
    <message>
        <source>reading was ended</source>
        <translation>خواندن پایان داده شد</translation>
    </message>
    <message>
        <source>reading it takes far longer than its size needs</source>
        <translation>خواندن آن بسیار بیش از آنچه اندازه‌اش لازم دارد طول می‌کشد</translation>
    </message>
    <message>
        <source>The connection string names no provider; the archive needs &quot;%1&quot;</source>
        <translation>رشتهٔ اتصال هیچ فراهم‌کننده‌ای را نام نمی‌برد؛ بایگانی به «⁨%1⁩» نیاز دارد</translation>
    </message>
    <message>
        <source>The provider &quot;%1&quot; is not supported; the archive needs &quot;%2&quot;</source>
        <translation>فراهم‌کنندهٔ «⁨%1⁩» پشتیبانی نمی‌شود؛ بایگانی به «⁨%2⁩» نیاز دارد</translation>
    </message>
    <message>
        <source>The connection string names no Data Source</source>
        <translation>رشتهٔ اتصال هیچ «Data Source» را نام نمی‌برد</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; was left out, the file is damaged there (%2)</source>
        <translation>جدول «⁨%1⁩» کنار گذاشته شد؛ پرونده در آنجا آسیب دیده است (⁨%2⁩)</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>پرونده وجود ندارد</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>پرونده نیست</translation>
    </message>
    <message>
        <source>Cannot run the statement &quot;%1&quot;: %2</source>
        <translation>دستور «⁨%1⁩» اجرا نمی‌شود: ⁨%2⁩</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>خالی است</translation>
    </message>
    <message>
        <source>only one statement can be run at a time</source>
        <translation>هر بار تنها یک دستور اجرا می‌شود</translation>
    </message>
    <message>
        <source>it returns no rows</source>
        <translation>هیچ سطری برنمی‌گرداند</translation>
    </message>
    <message>
        <source>The statement of an open data set cannot be changed; close it first</source>
        <translation>دستور مجموعهٔ دادهٔ باز را نمی‌توان تغییر داد؛ نخست آن را ببندید</translation>
    </message>
    <message>
        <source>the archive is not connected</source>
        <translation>بایگانی وصل نیست</translation>
    </message>
    <message>
        <source>the result has no field &quot;%1&quot;</source>
        <translation>نتیجه فیلد «⁨%1⁩» را ندارد</translation>
    </message>
    <message>
        <source>Cannot %1: the data set is not open</source>
        <translation>نمی‌توان ⁨%1⁩: مجموعهٔ داده باز نیست</translation>
    </message>
    <message>
        <source>count the rows</source>
        <translation>سطرها را شمرد</translation>
    </message>
    <message>
        <source>move to the next row</source>
        <translation>به سطر بعد رفت</translation>
    </message>
    <message>
        <source>move to the first row</source>
        <translation>به سطر نخست رفت</translation>
    </message>
    <message>
        <source>move to a row</source>
        <translation>به سطری رفت</translation>
    </message>
    <message>
        <source>read the field &quot;%1&quot;</source>
        <translation>فیلد «⁨%1⁩» را خواند</translation>
    </message>
    <message>
        <source>The result has no field &quot;%1&quot;</source>
        <translation>نتیجه فیلد «⁨%1⁩» را ندارد</translation>
    </message>
    <message>
        <source>The result has no field number %1</source>
        <translation>نتیجه فیلد شمارهٔ ⁨%1⁩ را ندارد</translation>
    </message>
    <message>
        <source>locate by &quot;%1&quot;</source>
        <translation>سطری را با «⁨%1⁩» یافت</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value for the field &quot;%2&quot;</source>
        <translation>«⁨%1⁩» برای فیلد «⁨%2⁩» عدد صحیح معتبری نیست</translation>
    </message>
    <message>
        <source>Cannot read a value of the archive: %1</source>
        <translation>مقداری از بایگانی خوانده نمی‌شود: ⁨%1⁩</translation>
    </message>
    <message>
        <source>Cannot read a value of the archive: row %1 of &quot;%2&quot; is gone</source>
        <translation>مقداری از بایگانی خوانده نمی‌شود: سطر ⁨%1⁩ از «⁨%2⁩» دیگر نیست</translation>
    </message>
</context>
<context>
    <name>guard</name>
    <message>
        <source>Unknown error</source>
        <translation>خطای ناشناخته</translation>
    </message>
</context>
<context>
    <name>output</name>
    <message>
        <source>LibreOffice Writer was not found at %1: install the package libreoffice-writer</source>
        <translation>LibreOffice Writer در ⁨%1⁩ پیدا نشد: بستهٔ libreoffice-writer را نصب کنید</translation>
    </message>
    <message>
        <source>LibreOffice Writer was not found: install the package libreoffice-writer</source>
        <translation>LibreOffice Writer پیدا نشد: بستهٔ libreoffice-writer را نصب کنید</translation>
    </message>
    <message>
        <source>LibreOffice could not be started (%1)</source>
        <translation>LibreOffice اجرا نشد (⁨%1⁩)</translation>
    </message>
    <message>
        <source>the print server does not answer</source>
        <translation>کارساز چاپ پاسخ نمی‌دهد</translation>
    </message>
    <message>
        <source>the printer does not take jobs now</source>
        <translation>چاپگر اکنون کار چاپی نمی‌پذیرد</translation>
    </message>
    <message>
        <source>the print server has no such printer</source>
        <translation>کارساز چاپ چنین چاپگری ندارد</translation>
    </message>
    <message>
        <source>the print server does not allow it</source>
        <translation>کارساز چاپ اجازهٔ آن را نمی‌دهد</translation>
    </message>
    <message>
        <source>The page could not be printed: no printer chosen.</source>
        <translation>صفحه چاپ نشد: چاپگری انتخاب نشده است.</translation>
    </message>
    <message>
        <source>The page could not be printed on %1: %2</source>
        <translation>صفحه روی چاپگر ⁨%1⁩ چاپ نشد: ⁨%2⁩</translation>
    </message>
    <message>
        <source>The page was sent to %1, but the printer is stopped: it keeps the job until it is started again.</source>
        <translation>صفحه به چاپگر ⁨%1⁩ فرستاده شد، اما چاپگر متوقف است: کار چاپ تا راه‌اندازی دوبارهٔ چاپگر در صف می‌ماند.</translation>
    </message>
    <message>
        <source>The page could not be printed: no room for a temporary file (%1).</source>
        <translation>صفحه چاپ نشد: جایی برای پروندهٔ موقت نیست (⁨%1⁩).</translation>
    </message>
    <message>
        <source>The page could not be printed: it took longer than %1 s.</source>
        <translation>صفحه چاپ نشد: بیش از ⁨%1⁩ ثانیه طول کشید.</translation>
    </message>
    <message>
        <source>The page could not be printed.</source>
        <translation>صفحه چاپ نشد.</translation>
    </message>
    <message>
        <source>The page could not be printed: no file named.</source>
        <translation>صفحه چاپ نشد: نام پرونده‌ای داده نشده است.</translation>
    </message>
    <message>
        <source>The page could not be saved: %1 cannot be replaced.</source>
        <translation>صفحه ذخیره نشد: ⁨%1⁩ جایگزین نمی‌شود.</translation>
    </message>
    <message>
        <source>The page could not be saved as %1.</source>
        <translation>صفحه با نام ⁨%1⁩ ذخیره نشد.</translation>
    </message>
    <message>
        <source>the value was refused</source>
        <translation>مقدار پذیرفته نشد</translation>
    </message>
    <message>
        <source>%1: the link to LibreOffice was lost</source>
        <translation>⁨%1⁩: پیوند با LibreOffice از دست رفت</translation>
    </message>
    <message>
        <source>Not connected to LibreOffice</source>
        <translation>به LibreOffice وصل نیست</translation>
    </message>
    <message>
        <source>LibreOffice Writer has no attached document</source>
        <translation>LibreOffice Writer سندی پیوست‌شده ندارد</translation>
    </message>
    <message>
        <source>Stopped waiting for LibreOffice</source>
        <translation>انتظار برای LibreOffice پایان یافت</translation>
    </message>
    <message>
        <source>Could not connect to LibreOffice</source>
        <translation>اتصال به LibreOffice برقرار نشد</translation>
    </message>
    <message>
        <source>LibreOffice did not answer within %1 s</source>
        <translation>LibreOffice در ⁨%1⁩ ثانیه پاسخ نداد</translation>
    </message>
    <message>
        <source>LibreOffice could not show its window</source>
        <translation>LibreOffice نتوانست پنجره‌اش را نشان دهد</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not make a new document</source>
        <translation>LibreOffice Writer نتوانست سند تازه‌ای بسازد</translation>
    </message>
    <message>
        <source>LibreOffice Writer is not installed: install the package libreoffice-writer</source>
        <translation>LibreOffice Writer نصب نیست: بستهٔ libreoffice-writer را نصب کنید</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not show the new document</source>
        <translation>LibreOffice Writer نتوانست سند تازه را نشان دهد</translation>
    </message>
    <message>
        <source>LibreOffice could not set its window title</source>
        <translation>LibreOffice نتوانست عنوان پنجره‌اش را بگذارد</translation>
    </message>
    <message>
        <source>LibreOffice could not set its window title: it has no window</source>
        <translation>LibreOffice نتوانست عنوان پنجره‌اش را بگذارد: پنجره‌ای ندارد</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not attach the active document</source>
        <translation>LibreOffice Writer نتوانست سند فعال را پیوست کند</translation>
    </message>
    <message>
        <source>LibreOffice Writer has no active document</source>
        <translation>LibreOffice Writer سند فعالی ندارد</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not insert the text</source>
        <translation>LibreOffice Writer نتوانست متن را درج کند</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not set the font &quot;%1&quot;</source>
        <translation>LibreOffice Writer نتوانست قلم «⁨%1⁩» را بگذارد</translation>
    </message>
    <message>
        <source>LibreOffice Writer could not set the font size %1</source>
        <translation>LibreOffice Writer نتوانست اندازهٔ قلم ⁨%1⁩ را بگذارد</translation>
    </message>
    <message>
        <source>LibreOffice did not answer, and the export was stopped. The next export connects to LibreOffice anew.</source>
        <translation>LibreOffice پاسخ نداد و ارسال متوقف شد. ارسال بعدی از نو به LibreOffice وصل می‌شود.</translation>
    </message>
</context>
<context>
    <name>viewer</name>
    <message>
        <source>The page stopped working and is being loaded again; try once more.</source>
        <translation>صفحه از کار افتاد و دوباره بار می‌شود؛ یک بار دیگر امتحان کنید.</translation>
    </message>
    <message>
        <source>No page has been loaded.</source>
        <translation>هیچ صفحه‌ای بار نشده است.</translation>
    </message>
    <message>
        <source>The page &quot;%1&quot; did not finish loading within %2 s.</source>
        <translation>بار شدن صفحهٔ «⁨%1⁩» در ⁨%2⁩ ثانیه تمام نشد.</translation>
    </message>
    <message>
        <source>Cannot load the page &quot;%1&quot;</source>
        <translation>صفحهٔ «⁨%1⁩» بار نمی‌شود</translation>
    </message>
    <message>
        <source>The page did not answer within %1 s.</source>
        <translation>صفحه در ⁨%1⁩ ثانیه پاسخ نداد.</translation>
    </message>
    <message>
        <source>The page refused the operation on &quot;%1&quot;: %2</source>
        <translation>صفحه کار روی «⁨%1⁩» را نپذیرفت: ⁨%2⁩</translation>
    </message>
    <message>
        <source>The page gave no answer for the element &quot;%1&quot;.</source>
        <translation>صفحه برای عنصر «⁨%1⁩» پاسخی نداد.</translation>
    </message>
    <message>
        <source>The page cannot look for &quot;%1&quot;: %2</source>
        <translation>صفحه نمی‌تواند «⁨%1⁩» را بجوید: ⁨%2⁩</translation>
    </message>
    <message>
        <source>Printing the page did not finish within %1 s.</source>
        <translation>چاپ صفحه در ⁨%1⁩ ثانیه تمام نشد.</translation>
    </message>
    <message>
        <source>The page could not be printed.</source>
        <translation>صفحه چاپ نشد.</translation>
    </message>
    <message>
        <source>An earlier print of the page did not finish within %1 s.</source>
        <translation>چاپ پیشین صفحه در ⁨%1⁩ ثانیه تمام نشد.</translation>
    </message>
    <message>
        <source>Cannot focus a disabled or invisible window</source>
        <translation>پنجرهٔ غیرفعال یا پنهان را نمی‌توان برگزید</translation>
    </message>
    <message>
        <source>The page script &quot;%1&quot; is missing from the program: %2</source>
        <translation>اسکریپت صفحهٔ «⁨%1⁩» در برنامه نیست: ⁨%2⁩</translation>
    </message>
</context>
</TS>
