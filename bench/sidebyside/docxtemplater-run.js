// Renders with docxtemplater for the side-by-side benchmark; formatting the amounts
// (#,##0.00, which docxtemplater has no formatter for) is part of the process being
// measured, as is reading the data:
//   node docxtemplater-run.js masterdetail TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL OUT
//       one document of customers, each with its orders, from the same SQLite database as
//       Merivo's (data.js)
//   node docxtemplater-run.js json TEMPLATE DATA OUT
//       one document of the rows of a JSON file {"rows": [...]}, read and parsed here
// docxtemplater and pizzip are found through NODE_PATH (the folder the benchmark installed
// them into).
'use strict';

const fs = require('fs');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');
const { customersWithOrders } = require('./data');

const money = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

function render(template, data, out) {
  const doc = new Docxtemplater(new PizZip(fs.readFileSync(template, 'binary')), {
    paragraphLoop: true,
    linebreaks: true,
  });
  doc.render(data);
  fs.writeFileSync(out, doc.getZip().generate({ type: 'nodebuffer', compression: 'DEFLATE' }));
}

function masterdetail([template, db, customersSql, ordersSql, out]) {
  const customers = customersWithOrders(db, customersSql, ordersSql);
  for (const customer of customers) {
    for (const order of customer.orders)
      order.amount = money.format(order.amount);
  }
  render(template, { customers }, out);
}

function json([template, dataFile, out]) {
  const data = JSON.parse(fs.readFileSync(dataFile, 'utf8'));
  for (const row of data.rows)
    row.AMOUNT = money.format(row.AMOUNT);
  render(template, data, out);
}

const modes = { masterdetail, json };
const [mode, ...args] = process.argv.slice(2);
if (!modes[mode] || args.length < 3) {
  console.error('usage: docxtemplater-run.js masterdetail TEMPLATE DB CUSTOMERS_SQL ORDERS_SQL ' +
                'OUT | json TEMPLATE DATA OUT');
  process.exit(2);
}
try {
  modes[mode](args);
} catch (error) {
  console.error(`docxtemplater cannot render ${args[0]}: ${error.message}`);
  process.exit(1);
}
