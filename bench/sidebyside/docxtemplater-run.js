// Renders with docxtemplater for the side-by-side benchmark: one document of customers,
// each with its orders, from the same SQLite database as Merivo's (data.js); reading the
// data and formatting the amounts (#,##0.00, which docxtemplater has no formatter for) are
// part of the process being measured.
//   node docxtemplater-run.js TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL OUT
// docxtemplater and pizzip are found through NODE_PATH (the folder the benchmark installed
// them into).
'use strict';

const fs = require('fs');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');
const { customersWithOrders } = require('./data');

const [template, db, customersSql, ordersSql, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: docxtemplater-run.js TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL OUT');
  process.exit(2);
}
try {
  const customers = customersWithOrders(db, customersSql, ordersSql);
  const money = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  for (const customer of customers) {
    for (const order of customer.orders)
      order.amount = money.format(order.amount);
  }
  const doc = new Docxtemplater(new PizZip(fs.readFileSync(template, 'binary')), {
    paragraphLoop: true,
    linebreaks: true,
  });
  doc.render({ customers });
  fs.writeFileSync(out, doc.getZip().generate({ type: 'nodebuffer', compression: 'DEFLATE' }));
} catch (error) {
  console.error(`docxtemplater cannot render ${template}: ${error.message}`);
  process.exit(1);
}
